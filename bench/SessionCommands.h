#pragma once

#include <string>

// A session's worth of callers and messages, back to back, for the render benchmarks.
inline std::string sessionCommands()
{
    std::string commands;
    for (int i = 0; i < 20; ++i) {
        commands += "<M,CQ TEST K1ZZ,600,28,200,><D,K" + std::to_string(i) + "ABC,BOB,123,650,30,150,><C,>";
        commands += "<M,K1ABC 5NN ZZ 12,600,28,200,><X,K1ABC,><M,TU K1ZZ,600,28,200,>";
    }
    return commands;
}
