#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zpt::contest {

// How a typed token is recognised as a field and how it is judged.
enum class FieldKind {
    Text,     // letters only, judged as text (a name)
    Number,   // digits only, judged by value ("073" is 73)
    Cut,      // digits or cut letters ("1TT", "5NN"), judged by value
    List,     // one of the field's values, judged as text
    Class,    // digits then letters ("2A", "12F"), judged as text
    Report,   // a signal report reading 599 ("5NN"): always right, never needed
    Call,     // the caller's own call inside its exchange: judged with the call
};

// What the caller draws for a field the caller source does not give.
struct FieldDraw {
    enum class Kind { None, Values, Range, Serial } kind = Kind::None;
    std::vector<std::string> values; // Values
    int low = 0;                     // Range: the number; Serial: QSOs an hour
    int high = 0;
};

struct ContestField {
    std::string id;                  // names the field in the file (multiplier = id)
    int column = 1;                  // the exchange column it is logged in and sent with
    FieldKind kind = FieldKind::Text;
    bool alsoNumber = false;         // a list field that also takes a number (a member number)
    std::vector<std::string> values; // List: the values it takes, upper case
    std::string cutLetters = "TN";   // Cut: the letters read as digits
    bool optional = false;           // counts as there for Enter when it is not typed
    std::string from;                // the call history column that gives it
    FieldDraw draw;
    std::optional<std::string> outsideNorthAmerica; // what a caller outside North America sends
    bool cutSometimes = false;       // callers now and then send the number cut
    std::string fixed;               // what every caller sends (a report)
};

enum class MultiplierKind { None, Call, Prefix, Field };

// How a counted QSO's points are found: the same for every QSO, or by the
// continents and countries of the caller and the operator.
enum class PointsRule { Fixed, Continent };

// A contest defined by a file of the Contests folder.
struct ContestDefinition {
    std::string fileName;            // the file it was read from, for messages
    std::string name;                // as the contest window lists it, at most 20 characters
    std::string logFolder;           // a folder of ZPT-Simulator-Logs
    int points = 1;                  // PointsRule::Fixed: points of a QSO counted in the score
    PointsRule pointsRule = PointsRule::Fixed;
    MultiplierKind multiplier = MultiplierKind::None;
    std::string multiplierField;     // MultiplierKind::Field: the field's id
    std::string exchange1;           // the operator's exchange, placeholders {name} {number} {state} {call} {serial}
    std::string exchange2;
    std::string caption1 = "Exch1";  // the log list's captions: "Sent " / "Rcvd " + caption
    std::string caption2 = "Exch2";
    std::string instruction;         // the import window's instruction
    double hours = 24;               // how long the contest runs, for the callers' serial numbers
    std::vector<ContestField> fields;

    // The fields logged in a column, in file order.
    std::vector<const ContestField*> columnFields(int column) const;
    const ContestField* field(std::string_view id) const;
    // The call history columns the contest needs.
    std::vector<std::string> neededColumns() const;
};

// The folder beside the program that holds the contest files.
inline constexpr const char* contestsFolderName = "Contests";

// The contest of a file's text, or the first fault found as
// "ERROR: <file> line <n>: <what>".
struct ParsedContest {
    std::optional<ContestDefinition> contest;
    std::string error;
};
ParsedContest parseContestFile(std::string_view text, const std::string& fileName);

// Every contest of the folder's "*.txt" files, in file-name order, and one
// message for each file that could not be used (the others still load). A name
// used twice keeps the first file; the built-in contests' names cannot be taken.
struct LoadedContests {
    std::vector<ContestDefinition> contests;
    std::vector<std::string> errors;
};
LoadedContests loadContestFolder(const std::string& folder);

// The contests of an installed program: those shipped with it and those of the
// user's own Contests folder, read as one folder. A user's file of the same
// name as a shipped one is read in its place, so an edited copy wins while a
// contest a newer version ships still appears beside the user's older files.
// An empty shipped folder reads the user's folder alone.
LoadedContests loadContestFolders(const std::string& shippedFolder, const std::string& userFolder);

// The contests loaded at start, shared by every window for the whole run.
class ContestCatalogue {
public:
    void replace(std::vector<ContestDefinition> contests) { contests_ = std::move(contests); }
    const std::vector<ContestDefinition>& contests() const { return contests_; }
    // The defined contest of that name (any letter case), or null for a built-in one.
    const ContestDefinition* find(std::string_view name) const;

private:
    std::vector<ContestDefinition> contests_;
};

ContestCatalogue& catalogue();

// The defined contest of that name in the shared catalogue, or null.
const ContestDefinition* definedContest(std::string_view name);

} // namespace zpt::contest
