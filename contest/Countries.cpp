/*
 * Maps a call to its country and continent. A fixed table lists each country with its
 * blank-separated prefixes, flattened on first use into one entry per prefix that points back to
 * its row. splitCall cuts a call at its slashes into the home call and the part saying where it is
 * worked from, and locationOf turns those into the text whose prefix decides the country.
 * countryOf then picks the longest table prefix that text starts with, and continentPoints
 * compares the countries of two calls to give contest points. All matching is on upper-case text,
 * which splitCall produces.
 */
#include "contest/Countries.h"

#include <algorithm>
#include <set>
#include <vector>

#include "core/Utility.h"

namespace zpt::contest {
namespace {

constexpr Continent NA = Continent::NorthAmerica;
constexpr Continent SA = Continent::SouthAmerica;
constexpr Continent EU = Continent::Europe;
constexpr Continent AF = Continent::Africa;
constexpr Continent AS = Continent::Asia;
constexpr Continent OC = Continent::Oceania;

// One row of the table; name and prefixes point to string literals, so views and pointers into
// them stay valid for the whole run.
struct CountryRow {
    const char* name;
    Continent continent;
    const char* prefixes; // blank-separated; "?" in a prefix stands for any letter
};

// The countries a practice pool holds in the main, by the prefixes their
// stations use. A longer prefix wins over a shorter one ("KH6" over "K").
constexpr CountryRow countryRows[] = {
    // North America
    {"United States", NA, "K N W AA AB AC AD AE AF AG AH AI AJ AK"},
    {"Alaska", NA, "KL AL NL WL"},
    {"Hawaii", OC, "KH6 KH7 AH6 AH7 NH6 NH7 WH6 WH7"},
    {"Guam", OC, "KH2 AH2 NH2 WH2"},
    {"Mariana Islands", OC, "KH0 AH0 NH0 WH0"},
    {"American Samoa", OC, "KH8 AH8 NH8 WH8"},
    {"Puerto Rico", NA, "KP3 KP4 NP3 NP4 WP3 WP4"},
    {"US Virgin Islands", NA, "KP2 NP2 WP2"},
    {"Canada", NA, "VA VB VC VD VE VF VG VO VX VY CF CG CH CI CJ CK XJ XK XL XM XN XO"},
    {"Sable Island", NA, "CY0"},
    {"St. Paul Island", NA, "CY9"},
    {"Mexico", NA, "XA XB XC XD XE XF XG XH XI 4A 4B 4C 6D 6E 6F 6G 6H 6I 6J"},
    {"Greenland", NA, "OX XP"},
    {"St. Pierre & Miquelon", NA, "FP"},
    {"Bermuda", NA, "VP9"},
    {"Bahamas", NA, "C6"},
    {"Cuba", NA, "CL CM CO T4"},
    {"Cayman Islands", NA, "ZF"},
    {"Jamaica", NA, "6Y"},
    {"Haiti", NA, "HH 4V"},
    {"Dominican Republic", NA, "HI"},
    {"Turks & Caicos", NA, "VP5"},
    {"British Virgin Islands", NA, "VP2V"},
    {"Anguilla", NA, "VP2E"},
    {"Montserrat", NA, "VP2M"},
    {"Antigua & Barbuda", NA, "V2"},
    {"St. Kitts & Nevis", NA, "V4"},
    {"Guadeloupe", NA, "FG"},
    {"Martinique", NA, "FM"},
    {"St. Martin", NA, "FS"},
    {"St. Barthelemy", NA, "FJ"},
    {"Sint Maarten", NA, "PJ7"},
    {"Saba & St. Eustatius", NA, "PJ5 PJ6"},
    {"Dominica", NA, "J7"},
    {"St. Lucia", NA, "J6"},
    {"St. Vincent", NA, "J8"},
    {"Grenada", NA, "J3"},
    {"Barbados", NA, "8P"},
    {"Belize", NA, "V3"},
    {"Guatemala", NA, "TD TG"},
    {"Honduras", NA, "HQ HR"},
    {"El Salvador", NA, "HU YS"},
    {"Nicaragua", NA, "H6 H7 HT YN"},
    {"Costa Rica", NA, "TE TI"},
    {"Panama", NA, "HO HP H3 H8 H9 3E 3F"},
    {"San Andres & Providencia", NA, "HK0"},
    {"Aves Island", NA, "YV0"},
    // South America
    {"Argentina", SA, "LO LP LQ LR LS LT LU LV LW AY AZ L2 L3 L4 L5 L6 L7 L8 L9"},
    {"Brazil", SA, "PP PQ PR PS PT PU PV PW PX PY ZV ZW ZX ZY ZZ"},
    {"Chile", SA, "CA CB CC CD CE XQ XR 3G"},
    {"Easter Island", OC, "CE0 CE0Y"},
    {"Juan Fernandez Islands", SA, "CE0Z"},
    {"San Felix Islands", SA, "CE0X"},
    {"Peru", SA, "OA OB OC 4T"},
    {"Colombia", SA, "HJ HK 5J 5K"},
    {"Malpelo Island", SA, "HK0M"},
    {"Ecuador", SA, "HC HD"},
    {"Galapagos Islands", SA, "HC8 HD8"},
    {"Venezuela", SA, "YV YW YX YY 4M"},
    {"Bolivia", SA, "CP"},
    {"Paraguay", SA, "ZP"},
    {"Uruguay", SA, "CV CW CX"},
    {"Guyana", SA, "8R"},
    {"Suriname", SA, "PZ"},
    {"French Guiana", SA, "FY"},
    {"Falkland Islands", SA, "VP8"},
    {"Trinidad & Tobago", SA, "9Y 9Z"},
    {"Aruba", SA, "P4"},
    {"Curacao", SA, "PJ2"},
    {"Bonaire", SA, "PJ4"},
    // Europe
    {"England", EU, "G M 2E GX MX"},
    {"Scotland", EU, "GM MM 2M GS MS"},
    {"Wales", EU, "GW MW 2W GC MC"},
    {"Northern Ireland", EU, "GI MI 2I GN MN"},
    {"Isle of Man", EU, "GD MD 2D GT MT"},
    {"Jersey", EU, "GJ MJ 2J GH MH"},
    {"Guernsey", EU, "GU MU 2U GP MP"},
    {"Ireland", EU, "EI EJ"},
    {"Germany", EU, "DA DB DC DD DE DF DG DH DI DJ DK DL DM DN DO DP DQ DR"},
    {"France", EU, "F TM"},
    {"Corsica", EU, "TK"},
    {"Italy", EU, "I"},
    {"Sardinia", EU, "IS0 IM0"},
    {"Spain", EU, "EA EB EC ED EE EF EG EH AM AN AO"},
    {"Balearic Islands", EU, "EA6 EB6 EC6 ED6 EE6 EF6 EG6 EH6 AM6 AN6 AO6"},
    {"Canary Islands", AF, "EA8 EB8 EC8 ED8 EE8 EF8 EG8 EH8 AM8 AN8 AO8"},
    {"Ceuta & Melilla", AF, "EA9 EB9 EC9 ED9 EE9 EF9 EG9 EH9 AM9 AN9 AO9"},
    {"Portugal", EU, "CQ CR CS CT"},
    {"Madeira", AF, "CQ3 CR3 CS3 CT3"},
    {"Azores", EU, "CU"},
    {"Netherlands", EU, "PA PB PC PD PE PF PG PH PI"},
    {"Belgium", EU, "ON OO OP OQ OR OS OT"},
    {"Luxembourg", EU, "LX"},
    {"Switzerland", EU, "HB HE"},
    {"Liechtenstein", EU, "HB0 HE0"},
    {"Austria", EU, "OE"},
    {"Denmark", EU, "OU OV OW OZ 5P 5Q"},
    {"Faroe Islands", EU, "OY"},
    {"Norway", EU, "LA LB LC LD LE LF LG LH LI LJ LK LL LM LN"},
    {"Svalbard", EU, "JW"},
    {"Jan Mayen", EU, "JX"},
    {"Sweden", EU, "SA SB SC SD SE SF SG SH SI SJ SK SL SM 7S 8S"},
    {"Finland", EU, "OF OG OH OI"},
    {"Aland Islands", EU, "OH0 OF0 OG0 OI0"},
    {"Market Reef", EU, "OJ0"},
    {"Iceland", EU, "TF"},
    {"Poland", EU, "SN SO SP SQ SR HF 3Z"},
    {"Czech Republic", EU, "OK OL"},
    {"Slovakia", EU, "OM"},
    {"Hungary", EU, "HA HG"},
    {"Slovenia", EU, "S5"},
    {"Croatia", EU, "9A"},
    {"Bosnia-Herzegovina", EU, "E7"},
    {"Serbia", EU, "YT YU"},
    {"Montenegro", EU, "4O"},
    {"North Macedonia", EU, "Z3"},
    {"Albania", EU, "ZA"},
    {"Greece", EU, "SV SW SX SY SZ J4"},
    {"Crete", EU, "SV9 SW9 SX9 SY9 SZ9 J49"},
    {"Dodecanese", EU, "SV5 SW5 SX5 SY5 SZ5 J45"},
    {"Bulgaria", EU, "LZ"},
    {"Romania", EU, "YO YP YQ YR"},
    {"Moldova", EU, "ER"},
    {"Ukraine", EU, "UR US UT UU UV UW UX UY UZ EM EN EO"},
    {"Belarus", EU, "EU EV EW"},
    {"Lithuania", EU, "LY"},
    {"Latvia", EU, "YL"},
    {"Estonia", EU, "ES"},
    {"European Russia", EU, "R UA UB UC UD UE UF UG UH UI"},
    {"Kaliningrad", EU, "R2 R?2 UA2 UB2 UC2 UD2 UE2 UF2 UG2 UH2 UI2"},
    {"Asiatic Russia", AS,
     "R8 R9 R0 R?8 R?9 R?0 UA8 UA9 UA0 UB8 UB9 UB0 UC8 UC9 UC0 UD8 UD9 UD0 UE8 UE9 UE0 UF8 UF9 UF0 UG8 UG9 UG0 "
     "UH8 UH9 UH0 UI8 UI9 UI0"},
    {"Malta", EU, "9H"},
    {"Monaco", EU, "3A"},
    {"Andorra", EU, "C3"},
    {"San Marino", EU, "T7"},
    {"Vatican", EU, "HV"},
    {"Gibraltar", EU, "ZB"},
    // Asia
    {"Japan", AS,
     "JA JB JC JD JE JF JG JH JI JJ JK JL JM JN JO JP JQ JR JS 7J 7K 7L 7M 7N 8J 8K 8L 8M 8N"},
    {"China", AS, "B"},
    {"Taiwan", AS, "BU BV BW BX"},
    {"Hong Kong", AS, "VR2"},
    {"Macao", AS, "XX9"},
    {"Mongolia", AS, "JT JU JV"},
    {"South Korea", AS, "HL DS DT 6K 6L 6M 6N"},
    {"Vietnam", AS, "XV 3W"},
    {"Thailand", AS, "HS E2"},
    {"Singapore", AS, "9V S6"},
    {"West Malaysia", AS, "9M2 9M4 9W2 9W4"},
    {"India", AS, "VU AT AU AV AW 8T 8U 8V 8W 8X 8Y"},
    {"Pakistan", AS, "AP AQ AR AS"},
    {"Sri Lanka", AS, "4S"},
    {"Bangladesh", AS, "S2 S3"},
    {"Nepal", AS, "9N"},
    {"Afghanistan", AS, "YA T6"},
    {"Kazakhstan", AS, "UN UO UP UQ"},
    {"Uzbekistan", AS, "UJ UK UL UM"},
    {"Kyrgyzstan", AS, "EX"},
    {"Tajikistan", AS, "EY"},
    {"Turkmenistan", AS, "EZ"},
    {"Georgia", AS, "4L"},
    {"Armenia", AS, "EK"},
    {"Azerbaijan", AS, "4J 4K"},
    {"Turkey", AS, "TA TB TC YM"},
    {"Cyprus", AS, "5B C4 H2 P3"},
    {"Israel", AS, "4X 4Z"},
    {"Jordan", AS, "JY"},
    {"Lebanon", AS, "OD"},
    {"Syria", AS, "YK"},
    {"Iraq", AS, "YI"},
    {"Iran", AS, "EP EQ"},
    {"Saudi Arabia", AS, "HZ 7Z 8Z"},
    {"Kuwait", AS, "9K"},
    {"Bahrain", AS, "A9"},
    {"Qatar", AS, "A7"},
    {"United Arab Emirates", AS, "A6"},
    {"Oman", AS, "A4"},
    {"Yemen", AS, "7O"},
    // Africa
    {"South Africa", AF, "ZR ZS ZT ZU"},
    {"Namibia", AF, "V5"},
    {"Botswana", AF, "A2 8O"},
    {"Zimbabwe", AF, "Z2"},
    {"Zambia", AF, "9I 9J"},
    {"Mozambique", AF, "C8 C9"},
    {"Angola", AF, "D2 D3"},
    {"Kenya", AF, "5Y 5Z"},
    {"Tanzania", AF, "5H 5I"},
    {"Uganda", AF, "5X"},
    {"Ethiopia", AF, "ET 9E 9F"},
    {"Nigeria", AF, "5N 5O"},
    {"Ghana", AF, "9G"},
    {"Senegal", AF, "6V 6W"},
    {"Cape Verde", AF, "D4"},
    {"Morocco", AF, "CN 5C 5D 5E 5F 5G"},
    {"Algeria", AF, "7R 7T 7U 7V 7W 7X 7Y"},
    {"Tunisia", AF, "3V TS"},
    {"Libya", AF, "5A"},
    {"Egypt", AF, "SU 6A 6B"},
    {"Madagascar", AF, "5R 5S 6X"},
    {"Mauritius", AF, "3B8"},
    {"Reunion", AF, "FR"},
    // Oceania
    {"Australia", OC, "VK VH VI VJ VL VM VN AX"},
    {"New Zealand", OC, "ZL ZM"},
    {"Indonesia", OC, "YB YC YD YE YF YG YH 7A 7B 7C 7D 7E 7F 7G 7H 7I 8A 8B 8C 8D 8E 8F 8G 8H 8I PK PL PM PN PO"},
    {"Philippines", OC, "DU DV DW DX DY DZ 4D 4E 4F 4G 4H 4I"},
    {"East Malaysia", OC, "9M6 9M8 9W6 9W8"},
    {"Brunei", OC, "V8"},
    {"Timor-Leste", OC, "4W"},
    {"Papua New Guinea", OC, "P2"},
    {"Fiji", OC, "3D2"},
    {"New Caledonia", OC, "FK"},
    {"French Polynesia", OC, "FO"},
    {"Samoa", OC, "5W"},
    {"Tonga", OC, "A3"},
    {"Vanuatu", OC, "YJ"},
    {"Solomon Islands", OC, "H4"},
    {"Kiribati", OC, "T3"},
    {"Marshall Islands", OC, "V7"},
    {"Micronesia", OC, "V6"},
    {"Palau", OC, "T8"},
    {"Cook Islands", OC, "E5"},
};

// One prefix of a row, with a pointer back to its row. Entries keep table order, which decides
// ties in countryOf.
struct PrefixEntry {
    std::string prefix;
    const CountryRow* row;
};

const std::vector<PrefixEntry>& prefixTable()
{
    // Initialised once, on the first call, by a function-local static; later calls return the same
    // vector.
    static const std::vector<PrefixEntry> table = [] {
        std::vector<PrefixEntry> out;
        for (const auto& row : countryRows) {
            const std::string_view list = row.prefixes;
            std::size_t begin = 0;
            while (begin < list.size()) {
                std::size_t end = list.find(' ', begin);
                if (end == std::string_view::npos)
                    end = list.size();
                // Two blanks in a row give an empty piece, which is skipped; begin then steps past
                // the blank just found.
                if (end > begin)
                    out.push_back({std::string(list.substr(begin, end - begin)), &row});
                begin = end + 1;
            }
        }
        return out;
    }();
    return table;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only upper-case A to Z count, so wildcard matching expects upper-cased text.
bool isLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Compares position by position. A '?' in the prefix accepts any letter but no digit, so "R?2"
// matches "RA2ABC" but not "R22ABC"; a prefix longer than the text fails at once.
bool startsWithPrefix(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (prefix[i] == '?' ? !isLetter(text[i]) : prefix[i] != text[i])
            return false;
    return true;
}

} // namespace

SplitCall splitCall(std::string_view rawCall)
{
    const std::string call = toUpperAscii(rawCall);
    // Suffixes that say nothing about location, plus "" so that empty pieces from doubled, leading
    // or trailing slashes drop out.
    static const std::set<std::string, std::less<>> ignored{"P", "M", "MM", "AM", "QRP", "A", ""};
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // Using <= takes the text after the last slash, even when empty. An empty call gives one empty
    // piece, which is dropped, and an empty SplitCall results.
    while (begin <= call.size()) {
        std::size_t end = call.find('/', begin);
        if (end == std::string::npos)
            end = call.size();
        std::string part = call.substr(begin, end - begin);
        if (ignored.count(part) == 0)
            parts.push_back(std::move(part));
        begin = end + 1;
    }
    if (parts.empty())
        return {};
    // A single remaining part is the home call, as in "K1ABC/P".
    if (parts.size() == 1)
        return {parts[0], {}};
    // Of the first two parts the longer is home, and on equal length the first one is; parts
    // beyond the second are not used. "DL/K1ABC" gives home K1ABC and worked DL; "W1AW/4" gives
    // home W1AW and worked 4.
    const bool firstIsHome = parts[0].size() >= parts[1].size();
    return firstIsHome ? SplitCall{parts[0], parts[1]} : SplitCall{parts[1], parts[0]};
}

std::string locationOf(std::string_view call)
{
    SplitCall split = splitCall(call);
    if (split.worked.empty())
        return split.home;
    // A lone digit is a new district: "RA3ABC/9" gives RA9ABC. A home call without any digit comes
    // back unchanged.
    if (split.worked.size() == 1 && isDigit(split.worked[0])) {
        // The district digit is the last digit of the home call, where its prefix ends.
        const auto digit = std::find_if(split.home.rbegin(), split.home.rend(), isDigit);
        if (digit != split.home.rend())
            *digit = split.worked[0];
        return split.home;
    }
    // Any other worked part, before or after the call, is the location by itself: "K1ABC/VP9"
    // gives VP9.
    return split.worked;
}

std::optional<Country> countryOf(std::string_view call)
{
    // The location, not the raw call, is matched, so "DL/K1ABC" is Germany and "K1ABC/P" stays
    // United States.
    const std::string location = locationOf(call);
    const PrefixEntry* best = nullptr;
    // Every entry is scanned, and one replaces the best only when strictly longer, so the longest
    // match wins and ties go to the earliest in the table. "RA2ABC" matches R (1) and R?2 (3) and
    // lands in Kaliningrad; "KH6XYZ" matches K and KH6 and lands in Hawaii.
    for (const auto& entry : prefixTable())
        if (startsWithPrefix(location, entry.prefix) && (best == nullptr || entry.prefix.size() > best->prefix.size()))
            best = &entry;
    if (best == nullptr)
        return std::nullopt;
    // The name is a view of the row's literal, so the returned Country can be kept after the call.
    return Country{best->row->name, best->row->continent};
}

int continentPoints(std::string_view call, std::string_view homeCall)
{
    const auto there = countryOf(call);
    const auto home = countryOf(homeCall);
    // A call on either side missing from the table counts as another continent and earns 3.
    if (!there || !home || there->continent != home->continent)
        return 3;
    // Countries compare by name. K1ABC to VE3XYZ are both NA but different countries and earn 2;
    // DL1ABC to F5XYZ earn 1; K1ABC to W2XYZ earn 0.
    if (there->name == home->name)
        return 0;
    return there->continent == Continent::NorthAmerica ? 2 : 1;
}

} // namespace zpt::contest
