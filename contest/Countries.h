#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zpt::contest {

enum class Continent { NorthAmerica, SouthAmerica, Europe, Africa, Asia, Oceania };

// A country as contests count them (an island group far from its mainland is a
// country of its own), with the continent it lies on.
struct Country {
    std::string_view name;
    Continent continent;
};

// A call split at its slashes into the home call and the part that says where
// it is worked from, when there is one: the longer part is the home call
// ("DL/K1ABC" K1ABC and DL, "W1AW/4" W1AW and 4). Upper case; /P, /M, /MM, /AM,
// /QRP and /A are left out as they say nothing about where the station is.
struct SplitCall {
    std::string home;
    std::string worked; // a prefix or a district digit; empty for a call at home
};
SplitCall splitCall(std::string_view call);

// The part of a call that says where the station is: the call itself, the
// prefix written before or after it ("DL/K1ABC" DL, "K1ABC/VP9" VP9), or the
// call with its district digit replaced by a portable one ("RA3ABC/9" RA9ABC).
// /P, /M, /MM, /AM and /QRP change nothing.
std::string locationOf(std::string_view call);

// The country of a call by the longest prefix of the built-in table that its
// location starts with; nothing when no prefix fits.
std::optional<Country> countryOf(std::string_view call);

// Points of a QSO counted by continents, the higher-band points of the
// world-wide prefix contest: 3 between continents, 1 between two countries of
// one continent (2 when both are in North America), 0 inside one country. A
// call whose country is not in the table counts as one on another continent (3).
int continentPoints(std::string_view call, std::string_view homeCall);

} // namespace zpt::contest
