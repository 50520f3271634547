/*
 * Builds a synthetic history for the benchmarks: plausibleQso makes one randomised QSO record, and
 * fillHistory writes these in sessions through History. A given seed always yields the same
 * history.
 */
#pragma once

#include <random>
#include <string>

#include "session/History.h"

namespace zpt::bench {

// A plausible QSO: callers from 15 to 40 wpm and 30 to 100 % level; about one
// call in six miscopied by a character, one exchange in ten wrong.
inline QsoRecord plausibleQso(std::mt19937& random, std::int64_t sessionId, std::int32_t sequence, DateTime logged)
{
    static const char* prefixes[] = {"K", "W", "DL", "G", "F", "SM", "OH", "PA", "JA", "VK"};
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    QsoRecord q;
    q.sessionId = sessionId;
    q.sequence = sequence;
    q.logged = logged;
    // A prefix, a digit and three letters, for example DL3ABC.
    q.sent.call = std::string(prefixes[pick(10)]) + std::to_string(pick(10)) + letters[pick(26)] + letters[pick(26)] +
                  letters[pick(26)];
    q.sent.exchange1 = "BOB";
    q.sent.exchange2 = std::to_string(1 + pick(3000));
    q.speed = 15 + static_cast<std::int32_t>(pick(26));
    q.level = 30 + static_cast<std::int32_t>(pick(71));
    q.pitch = 400 + static_cast<std::int32_t>(pick(500));
    q.typed = q.sent;
    if (pick(6) == 0)
        q.typed.call[pick(q.typed.call.size())] = letters[pick(26)];
    if (pick(10) == 0)
        q.typed.exchange2 += "1";
    q.callRight = q.typed.call == q.sent.call;
    q.exchange1Right = true;
    q.exchange2Right = q.typed.exchange2 == q.sent.exchange2;
    // Exchange 1 is always right, so a QSO scores 1 to 3 points.
    q.points = int{q.callRight} + 1 + int{q.exchange2Right};
    q.requests.again = pick(8) == 0 ? 1 : 0;
    q.firstSoundToLoggedMs = 4000 + static_cast<std::int64_t>(pick(12000));
    return q;
}

// Fills the history with sessions of 50 QSOs, a day apart, in one transaction per session.
inline void fillHistory(History& history, int qsos, std::uint32_t seed = 7)
{
    std::mt19937 random(seed);
    DateTime day = 46000;
    for (int done = 0; done < qsos; day += 1) {
        SessionRecord s;
        // Sessions starting at done 0 and 50 get the first name, and those at 100 and 150 get the
        // second.
        s.contest = done % 200 < 100 ? "Vexil ZPT" : "ARRL DX CW";
        s.started = day + 0.5;
        s.secondsRun = 600;
        sql::Transaction transaction(history.database());
        const auto id = history.beginSession(s);
        for (int i = 0; i < 50 && done < qsos; ++i, ++done)
            history.addQso(plausibleQso(random, id, i, s.started + i / 1440.0));
        transaction.commit();
    }
}

} // namespace zpt::bench
