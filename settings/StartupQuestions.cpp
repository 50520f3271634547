/*
 * Runs the start-up questions that offer to keep the stored contest, operator, session and caller
 * pool, then carries out the answers. askStartupQuestions asks one question per stored file whose
 * summary is complete; operatorSummary and poolSummary build those summaries from the settings
 * files. prepareSession runs the caller's steps in a fixed order: port, contest, operator,
 * session, then callers. A contest change made there cancels the later setup and caller steps.
 */
#include "settings/StartupQuestions.h"

#include "core/PathCatalogue.h"
#include "core/Prompts.h"
#include "core/TextFile.h"
#include "core/Utility.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

constexpr const char* crlf = "\r\n";

// Steps are optional, and an empty function is skipped.
void run(const std::function<void()>& step)
{
    if (step)
        step();
}

// Shows the value as decimalToInt reads it, not as stored.
std::string number(const std::string& value) { return std::to_string(decimalToInt(value)); }

// The file name of a path written on either system.
std::string fileNamePart(const std::string& path)
{
    // Both separators are searched, so "C:\lists\members.csv" and "lists/members.csv" both give
    // "members.csv". A path without a separator is returned whole.
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool ask(Prompts& prompts, const char* title, const std::string& text, std::size_t maxLength)
{
    return prompts.question(title, boundedCopy(text, maxLength), NoticeIcon::Information);
}

} // namespace

std::optional<std::string> operatorSummary(const std::string& userRestartPath, Contest contest,
                                           std::size_t maxLength)
{
    std::string call, name, userNumber, stateProvince, pitch, volume, speed;
    auto into = [](std::string& field) { return [&field](const std::string& v) { field = v; }; };
    readSettingsFile(userRestartPath, {{"USERCALL", into(call)},
                                       {"USERNAME", into(name)},
                                       {"USERNUMBER", into(userNumber)},
                                       {"USERSTATEPROVINCE", into(stateProvince)},
                                       {"USERPITCH", into(pitch)},
                                       {"USERSTONEVOL", into(volume)},
                                       {"USERSPEED", into(speed)}});
    // Values are cut to the window's field widths before the completeness check, and the state or
    // province to 2 characters.
    call = boundedCopy(call, width::call);
    name = boundedCopy(name, width::name);
    userNumber = boundedCopy(userNumber, width::number);
    stateProvince = boundedCopy(stateProvince, 2);
    // A summary is offered only when the fields the contest exchanges are present. Otherwise no
    // operator question is asked.
    const bool complete = contest == Contest::ArrlDxCw
                              ? !call.empty() && !stateProvince.empty()
                              : !call.empty() && !name.empty() && !userNumber.empty();
    if (!complete)
        return std::nullopt;
    std::string text = "Call: " + call + crlf;
    text += "Name: " + name + crlf;
    text += "Number: " + userNumber + " " + crlf;
    text += "StateProvince: " + stateProvince + " " + crlf;
    text += "Pitch: " + number(pitch) + crlf;
    text += "STone Level: " + number(volume) + crlf;
    text += "Speed: " + number(speed) + crlf;
    return boundedCopy(text, maxLength);
}

std::optional<std::string> poolSummary(const std::string& importRestartPath, std::size_t maxLength)
{
    std::optional<std::string> source;
    std::string numCallers, pitchLimit, minSpeed, maxSpeed, minVolume, maxVolume;
    auto into = [](std::string& field) { return [&field](const std::string& v) { field = v; }; };
    readSettingsFile(importRestartPath, {{"MEMBERS_SOURCE", [&source](const std::string& v) { source = v; }},
                                         {"NUM_CALLERS", into(numCallers)},
                                         {"CALLERS_PITCH_LIMIT", into(pitchLimit)},
                                         {"CALLERS_MIN_SPEED", into(minSpeed)},
                                         {"CALLERS_MAX_SPEED", into(maxSpeed)},
                                         {"CALLERS_MIN_VOLUME", into(minVolume)},
                                         {"CALLERS_MAX_VOLUME", into(maxVolume)}});
    // The text is built first. A missing or empty file name, or any count or limit that is not
    // positive, then discards it.
    const std::string fileName = source ? fileNamePart(*source) : std::string();
    std::string text;
    if (source)
        text += "Source: ...\\" + fileName + " " + crlf;
    text += std::string("Caller Data: ") + crlf;
    text += "Pool size: " + number(numCallers) + crlf;
    text += "Pitch Limit: " + number(pitchLimit) + crlf;
    text += "Speed Range: " + number(minSpeed) + "-" + number(maxSpeed) + crlf;
    text += "Volume Range: " + number(minVolume) + "-" + number(maxVolume);
    if (fileName.empty())
        return std::nullopt;
    for (const auto* value : {&numCallers, &pitchLimit, &minSpeed, &maxSpeed, &minVolume, &maxVolume})
        if (decimalToInt(*value) <= 0)
            return std::nullopt;
    return boundedCopy(text, maxLength);
}

StartupAnswers askStartupQuestions(const PathCatalogue& paths, const std::string& contestName, Prompts& prompts,
                                   const OtherStartupQuestions& others)
{
    StartupAnswers answers;
    // Each question appears only when its file exists. The contest name is cut at 400 characters
    // and the whole question at 420.
    if (fileExists(paths[PathEntry::ContestRestart]))
        answers.keepContest = ask(prompts, "Current Contest",
                                  std::string("Continue using ") + crlf + boundedCopy(contestName, 400), 420);

    // The port question comes from the caller and is asked whether or not any file exists.
    if (others.askReconnectPort)
        answers.reconnectPort = others.askReconnectPort();

    if (fileExists(paths[PathEntry::UserRestart])) {
        if (const auto summary = operatorSummary(paths[PathEntry::UserRestart], contestFromName(contestName), 400))
            answers.keepOperator =
                ask(prompts, "Current User Information", std::string("Continue using ") + crlf + *summary, 420);
    }

    // The session summary comes from the caller, limited to 220 characters. Without that callback
    // no session question is asked.
    if (fileExists(paths[PathEntry::ConfigRestart]) && others.sessionSummary) {
        if (const auto summary = others.sessionSummary(220))
            answers.keepSession =
                ask(prompts, "Current Session Information", std::string("Continue using") + crlf + *summary, 240);
    }

    if (fileExists(paths[PathEntry::ImportMembersRestart])) {
        if (const auto summary = poolSummary(paths[PathEntry::ImportMembersRestart], 200))
            answers.keepPool =
                ask(prompts, "Current Caller Pool", std::string("Continue using ") + crlf + *summary, 220);
    }
    return answers;
}

bool prepareSession(StartupAnswers& answers, bool haveStoredCallers, const PrepareSteps& steps)
{
    // Only a contest kept at start-up makes the kept caller pool fit it.
    const bool keepStoredCallers = answers.keepContest && answers.keepPool && haveStoredCallers;

    if (answers.reconnectPort) {
        answers.reconnectPort = false;
        run(steps.showConnect);
    }

    bool contestApplied = false;
    // Keeping the contest only shows it in the window. Otherwise changeContest may run, and its
    // result skips the user and session windows and both caller steps further down.
    if (answers.keepContest) {
        answers.keepContest = false;
        run(steps.applyContestToWindow);
    } else if (steps.changeContest) {
        contestApplied = steps.changeContest();
    }

    if (answers.keepOperator) {
        answers.keepOperator = false;
        run(steps.loadOperatorProfile);
    } else if (!contestApplied) {
        run(steps.showSetupUser);
    }

    if (answers.keepSession) {
        answers.keepSession = false;
        run(steps.loadSessionSettings);
    } else if (!contestApplied) {
        run(steps.showConfigSession);
    }

    // Whatever was answered, this ends with keepPool cleared and keepContest set.
    answers.keepPool = false;
    answers.keepContest = true;
    // The result is true unless the stored callers are used. A contest change returns true without
    // running either caller step.
    if (contestApplied)
        return true;
    if (keepStoredCallers) {
        run(steps.useStoredCallers);
        return false;
    }
    run(steps.buildCallersToSend);
    return true;
}

} // namespace zpt
