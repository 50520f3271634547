#include "session/CallAlignment.h"

#include <algorithm>

namespace zpt {
namespace {

// ASCII only, as calls are; the locale's toupper is a call per character.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::vector<Miscopy> alignCalls(std::string_view typed, std::string_view sent)
{
    const std::size_t n = sent.size();
    const std::size_t m = typed.size();
    // at(i, j): fewest edits turning the first i sent characters into the first
    // j typed ones. One table in one piece: the statistics align every
    // miscopied call of the history.
    std::vector<std::size_t> table((n + 1) * (m + 1), 0);
    auto at = [&table, m](std::size_t i, std::size_t j) -> std::size_t& { return table[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i)
        at(i, 0) = i;
    for (std::size_t j = 0; j <= m; ++j)
        at(0, j) = j;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t replace = at(i - 1, j - 1) + (upper(sent[i - 1]) == upper(typed[j - 1]) ? 0 : 1);
            at(i, j) = std::min({replace, at(i - 1, j) + 1, at(i, j - 1) + 1});
        }

    // Walk back from the end; ties prefer a match or replacement, so "K1ABC"
    // against "K1ABD" is one replaced character rather than a missing and an added one.
    struct Step {
        Miscopy::Kind kind;
        bool same;
        char sent;
        char typed;
    };
    std::vector<Step> steps;
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0) {
            const bool same = upper(sent[i - 1]) == upper(typed[j - 1]);
            if (at(i, j) == at(i - 1, j - 1) + (same ? 0 : 1)) {
                steps.push_back({Miscopy::Kind::Replaced, same, upper(sent[i - 1]), upper(typed[j - 1])});
                --i;
                --j;
                continue;
            }
        }
        if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
            steps.push_back({Miscopy::Kind::Missing, false, upper(sent[i - 1]), 0});
            --i;
        } else {
            steps.push_back({Miscopy::Kind::Added, false, 0, upper(typed[j - 1])});
            --j;
        }
    }
    std::reverse(steps.begin(), steps.end());

    std::vector<Miscopy> out;
    bool previousJoins = false;  // the step before was a gap of the same kind
    Miscopy::Kind previousKind = Miscopy::Kind::Replaced;
    for (const Step& step : steps) {
        if (step.same) {
            previousJoins = false;
            continue;
        }
        if (step.kind != Miscopy::Kind::Replaced && previousJoins && previousKind == step.kind) {
            if (step.kind == Miscopy::Kind::Missing)
                out.back().sent += step.sent;
            else
                out.back().typed += step.typed;
            continue;
        }
        Miscopy item;
        item.kind = step.kind;
        if (step.kind != Miscopy::Kind::Added)
            item.sent = std::string(1, step.sent);
        if (step.kind != Miscopy::Kind::Missing)
            item.typed = std::string(1, step.typed);
        out.push_back(item);
        previousJoins = step.kind != Miscopy::Kind::Replaced;
        previousKind = step.kind;
    }
    return out;
}

std::string miscopyText(const Miscopy& miscopy)
{
    switch (miscopy.kind) {
    case Miscopy::Kind::Replaced: return miscopy.sent + " copied as " + miscopy.typed;
    case Miscopy::Kind::Missing: return miscopy.sent + " missing";
    case Miscopy::Kind::Added: return miscopy.typed + " added";
    }
    return {};
}

}  // namespace zpt
