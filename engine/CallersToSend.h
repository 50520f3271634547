#pragma once

#include <string>

namespace zpt {

struct MainState;
class PathCatalogue;
class Dialogs;
class Prompts;
class Random;

// The simulated callers of a session: drawn at random from the caller pool file,
// kept in CallersToSendRestart.rst so the next run plays the same callers, and
// turned into caller commands carrying each caller's own pitch.

// Opens the import window. When the user takes its result into use, that file
// becomes the caller pool, the pool size is its number of lines, and the number
// of callers chosen there (NUM_CALLERS of ImportMembersRestart.rst, which the
// window writes as it closes) is drawn; then the contest changed flag is cleared.
// Returns whether a result was taken into use.
bool buildCallersToSend(MainState& state, PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                        Random& random);

// Makes the pool file written by an import the caller pool, as a result taken
// into use in the import window: the pool size is its number of lines, the
// number of callers stored as NUM_CALLERS is drawn, the contest changed flag is
// cleared.
void takeCallerPoolIntoUse(MainState& state, PathCatalogue& paths, const std::string& poolPath, Prompts& prompts,
                           Random& random);

// Chooses up to count callers from the caller pool file, each line at most once,
// every line of the pool equally likely; only lines holding ">" are taken. Writes
// CallersToSendRestart.rst and prepares the caller messages with the operator's
// pitch. A missing pool file gives "ERROR:File of callers has not been built - do
// an import" and changes nothing; a file error throws FileError and changes nothing.
// Returns whether a draw was made.
bool drawCallers(MainState& state, const PathCatalogue& paths, int count, Prompts& prompts, Random& random);

// Rebuilds the caller messages from the callers to send: each caller's pitch is the
// operator pitch plus its offset, held within 200..1000 Hz. A line that gives no
// caller gives no message.
void prepareCallerMessages(MainState& state, const std::string& operatorPitch);

// Plays the callers in the opposite order; doing it twice restores the order.
void reverseCallerMessages(MainState& state);

// Loads the operator profile from UserRestart.rst and rebuilds the caller messages
// with the operator's (possibly new) pitch.
void loadOperatorAndCallers(MainState& state, const PathCatalogue& paths);

} // namespace zpt
