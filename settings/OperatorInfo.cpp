/*
 * Holds the operator information window's logic without the window: fixed items for the list
 * fields, contest-dependent defaults, messages and labels, a required-field check, and storage
 * through the KEY=VALUE settings file. OperatorInfoForm keeps one OperatorInfo with its path and
 * contest. setup must come before activate, which overlays the stored file on info_. offerDefaults
 * then fills fields still empty, but only when no file exists. The edit hooks keep the derived
 * exchange, CQ and TU texts in step with the fields they come from, and apply recomputes the
 * exchange before writing all thirteen keys.
 */
#include "settings/OperatorInfo.h"

#include "core/TextFile.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

// A value that matches no item empties the field, so the list shows no selection rather than an
// unlisted text. A match stores the item's own spelling, because selectListItem ignores case: "on"
// is stored as "ON".
void applyListValue(std::string& target, const std::vector<std::string>& items, const std::string& value)
{
    const auto index = selectListItem(items, value);
    target = index ? items[*index] : std::string();
}

} // namespace

const std::vector<std::string>& stateProvinceCodes()
{
    // Built once on first call and returned by reference. Because the vector is static, the list
    // lambdas in readOperatorInfo can capture the reference for as long as they run.
    static const std::vector<std::string> codes{
        "AB", "AK", "AL", "AR", "AZ", "BC", "CA", "CO",  "CT",  "DC", "DE", "FL", "GA", "IA", "ID", "IL", "IN",
        "KS", "KY", "LA", "MA", "MB", "MD", "ME", "MI",  "MN",  "MO", "MS", "MT", "NB", "NC", "ND", "NE", "NH",
        "NJ", "NL", "NM", "NS", "NT", "NV", "NY", "OH",  "OK",  "ON", "OR", "PA", "PAC", "PEI", "PR", "QC", "RI",
        "SC", "SD", "SK", "TN", "TX", "UT", "VA", "VI",  "VT",  "WA", "WI", "WV", "WY", "YT"};
    return codes;
}

const std::vector<std::string>& sideTonePitchItems()
{
    // 31 items: "400", "410", up to "700".
    static const std::vector<std::string> items = numberItems(400, 700, 10);
    return items;
}

const std::vector<std::string>& sideToneVolumeItems()
{
    // 20 items: "5", "10", up to "100".
    static const std::vector<std::string> items = numberItems(5, 100, 5);
    return items;
}

const std::vector<std::string>& sendingSpeedItems()
{
    // 26 items, "15" to "40" in steps of one.
    static const std::vector<std::string> items = numberItems(15, 40, 1);
    return items;
}

std::string exchangeText(Contest contest, const OperatorInfo& info)
{
    // ARRL DX CW sends a fixed "5NN" report and the state or province. Any other contest sends
    // name and number, so "BOB" and "12" give "BOB 12".
    if (contest == Contest::ArrlDxCw)
        return "5NN " + info.stateProvince;
    return info.userName + " " + info.userNumber;
}

std::string defaultCqMessage(Contest contest, const std::string& userCall)
{
    // With call "K1ABC" in ARRL DX CW this gives "CQ TEST K1ABC". An empty call leaves "CQ TEST"
    // with no trailing blank.
    std::string text = contest == Contest::ArrlDxCw ? "CQ TEST" : "CQ ZPT";
    if (!userCall.empty())
        text += " " + userCall;
    return text;
}

std::string defaultTuMessage(const std::string& userCall)
{
    return userCall.empty() ? std::string("TU") : "TU " + userCall;
}

OperatorInfo operatorDefaults(Contest contest, const std::string& userCall)
{
    // userName, userNumber and stateProvince stay empty here. The exchange computed last, after
    // every other field is set, is therefore "5NN " in ARRL DX CW or a single blank otherwise.
    const bool arrl = contest == Contest::ArrlDxCw;
    OperatorInfo info;
    info.userCall = userCall;
    info.pitch = "600";
    info.sideToneVolume = "50";
    info.speed = "25";
    info.cqMessage = defaultCqMessage(contest, userCall);
    info.tuMessage = defaultTuMessage(userCall);
    info.requestCall = "CALL?";
    info.requestName = arrl ? "RST?" : "NAME?";
    info.requestNumber = arrl ? "PWR?" : "NR?";
    info.exchangeMessage = exchangeText(contest, info);
    return info;
}

std::vector<std::string> missingOperatorFields(Contest contest, const OperatorInfo& info)
{
    // find_first_not_of(' ') also returns npos on an empty string, so both "" and "   " count as
    // empty. Only spaces are treated as blanks.
    const auto empty = [](const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; };
    const bool arrl = contest == Contest::ArrlDxCw;
    // A null pointer marks a field the contest does not ask for: ARRL DX CW skips name and number,
    // and the other contests skip the state or province. One table keeps the labels in window
    // order whatever the contest.
    const std::pair<const std::string*, const char*> required[] = {
        {&info.userCall, "User Call Sign"},
        {arrl ? nullptr : &info.userName, "User Name"},
        {arrl ? nullptr : &info.userNumber, "User Number"},
        {arrl ? &info.stateProvince : nullptr, "State/Province"},
        {&info.pitch, "Side Tone Pitch"},
        {&info.sideToneVolume, "Side Tone Volume"},
        {&info.speed, "Sending Speed"},
        {&info.cqMessage, "CQ Message"},
        {&info.tuMessage, "TU Message"},
    };
    std::vector<std::string> missing;
    for (const auto& [field, label] : required)
        if (field && empty(*field))
            missing.emplace_back(label);
    return missing;
}

std::string missingOperatorFieldsText(const std::vector<std::string>& fields)
{
    if (fields.empty())
        return {};
    std::string text = "ERROR: Fill in before Apply: ";
    // Example: {"User Name", "Sending Speed"} gives "ERROR: Fill in before Apply: User Name,
    // Sending Speed."
    for (std::size_t i = 0; i < fields.size(); ++i)
        text += (i ? ", " : "") + fields[i];
    return text + ".";
}

std::string requestNameLabel(Contest contest)
{
    return contest == Contest::ArrlDxCw ? "Request RST" : "Request Name";
}

std::string requestNumberLabel(Contest contest)
{
    return contest == Contest::ArrlDxCw ? "Request Power" : "Request Number";
}

void writeOperatorInfo(const std::string& path, const OperatorInfo& i)
{
    // The order of the pairs is the order of lines in the file.
    writeSettingsFile(path, {{"USERCALL", i.userCall},
                             {"USERNAME", i.userName},
                             {"USERNUMBER", i.userNumber},
                             {"USERSTATEPROVINCE", i.stateProvince},
                             {"USERPITCH", i.pitch},
                             {"USERSTONEVOL", i.sideToneVolume},
                             {"USERSPEED", i.speed},
                             {"USERCQMSG", i.cqMessage},
                             {"USEREXMSG", i.exchangeMessage},
                             {"USERTUMSG", i.tuMessage},
                             {"REQCALL", i.requestCall},
                             {"REQNAME", i.requestName},
                             {"REQNUMBER", i.requestNumber}});
}

bool readOperatorInfo(const std::string& path, Contest contest, OperatorInfo& i)
{
    // Name and number behave as typed into the window: in the club test they
    // recompute the exchange on the way.
    auto typed = [contest, &i](std::string& field) {
        // The returned callback writes through references to info, so it may only run while info
        // is alive, as it does inside readSettingsFile.
        return [contest, &i, &field](const std::string& v) {
            field = v;
            if (contest == Contest::VexilZpt)
                i.exchangeMessage = exchangeText(contest, i);
        };
    };
    // Free-text keys store the value unchanged.
    auto text = [](std::string& field) { return [&field](const std::string& v) { field = v; }; };
    auto list = [](std::string& field, const std::vector<std::string>& items) {
        return [&field, &items](const std::string& v) { applyListValue(field, items, v); };
    };
    // Callbacks run in file order. An exchange text stored after the name or number therefore
    // overwrites the recomputed one, while one stored before them is overwritten by the
    // recomputation.
    return readSettingsFile(path, {
                                      {"USERCALL", text(i.userCall)},
                                      {"USERNAME", typed(i.userName)},
                                      {"USERNUMBER", typed(i.userNumber)},
                                      {"USERSTATEPROVINCE", list(i.stateProvince, stateProvinceCodes())},
                                      {"USERPITCH", list(i.pitch, sideTonePitchItems())},
                                      {"USERSTONEVOL", list(i.sideToneVolume, sideToneVolumeItems())},
                                      {"USERSPEED", list(i.speed, sendingSpeedItems())},
                                      {"USERCQMSG", text(i.cqMessage)},
                                      {"USEREXMSG", text(i.exchangeMessage)},
                                      {"USERTUMSG", text(i.tuMessage)},
                                      {"REQCALL", text(i.requestCall)},
                                      {"REQNAME", text(i.requestName)},
                                      {"REQNUMBER", text(i.requestNumber)},
                                  });
}

void OperatorInfoForm::setup(const std::string& settingsPath, Contest contest)
{
    path_ = settingsPath;
    contest_ = contest;
}

void OperatorInfoForm::activate()
{
    // applied_ is cleared so a window closed without Apply reads as not applied. Keys absent from
    // the file keep what info_ held from an earlier showing. followedCall_ takes the loaded call,
    // so that callChanged compares against it.
    applied_ = false;
    readOperatorInfo(path_, contest_, info_);
    followedCall_ = info_.userCall;
}

void OperatorInfoForm::offerDefaults()
{
    // Once the file exists its values rule, and defaults apply only before the first Apply. The
    // call, name, number, state or province and exchange are not in the list below, so they are
    // never defaulted here.
    if (fileExists(path_))
        return;
    const OperatorInfo defaults = operatorDefaults(contest_, info_.userCall);
    // What the user typed in a cancelled showing stays.
    for (std::string OperatorInfo::*field :
         {&OperatorInfo::pitch, &OperatorInfo::sideToneVolume, &OperatorInfo::speed, &OperatorInfo::cqMessage,
          &OperatorInfo::tuMessage, &OperatorInfo::requestCall, &OperatorInfo::requestName,
          &OperatorInfo::requestNumber})
        if ((info_.*field).empty())
            info_.*field = defaults.*field;
    // The CQ and TU defaults just filled carry this call, so following it now lets the next call
    // edit update them.
    followedCall_ = info_.userCall;
}

void OperatorInfoForm::callChanged()
{
    // Example: followed call "K1ABC" and CQ "CQ ZPT K1ABC". When the user types "W2XY", the CQ
    // becomes "CQ ZPT W2XY". A CQ the user changed to "CQ CQ K1ABC" no longer matches the default
    // and stays.
    if (info_.cqMessage == defaultCqMessage(contest_, followedCall_))
        info_.cqMessage = defaultCqMessage(contest_, info_.userCall);
    if (info_.tuMessage == defaultTuMessage(followedCall_))
        info_.tuMessage = defaultTuMessage(info_.userCall);
    followedCall_ = info_.userCall;
}

void OperatorInfoForm::nameOrNumberChanged()
{
    // Only the VexilZpt exchange is built from name and number, so in ARRL DX CW this edit leaves
    // the exchange as it is.
    if (contest_ == Contest::VexilZpt)
        info_.exchangeMessage = exchangeText(contest_, info_);
}

void OperatorInfoForm::stateProvinceChanged()
{
    // Only the ARRL DX CW exchange carries the state or province.
    if (contest_ == Contest::ArrlDxCw)
        info_.exchangeMessage = exchangeText(contest_, info_);
}

void OperatorInfoForm::apply()
{
    // The exchange is recomputed every time, so an exchange loaded from the file or typed by hand
    // is replaced before writing.
    info_.exchangeMessage = exchangeText(contest_, info_);
    writeOperatorInfo(path_, info_);
    applied_ = true;
}

} // namespace zpt
