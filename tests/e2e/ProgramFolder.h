#pragma once

#include <string>

#include "ChildProcess.h"
#include "fakes/TempFolder.h"

namespace zpt::e2e {

// A temporary program folder holding a copy of the trainer and its data files.
// The trainer finds its folder through its own executable's path, which resolves
// links, so the program is copied, not linked.
class ProgramFolder {
public:
    ProgramFolder();

    const std::string& path() const { return folder_.path(); }
    std::string file(const std::string& name) const { return folder_.file(name); }
    std::string program() const { return folder_.file("ZPT-Simulator"); }
    // The software keyer copied beside the trainer (it keeps its own settings file
    // in its folder); empty when the keyer was not built.
    const std::string& keyer() const { return keyer_; }

    // How to start the trainer on a display ("DISPLAY=:n"), with its home and
    // configuration folders inside this folder and its error output kept here.
    ChildOptions trainerStart(const std::string& displayEnvironment) const;
    // How to start the keyer on a pseudo-terminal, reporting what it sounds and
    // sounding into a WAV file, so it keeps real time with or without a sound card.
    ChildOptions keyerStart() const;

    void write(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }
    std::string read(const std::string& name) const { return folder_.read(name); }
    bool exists(const std::string& name) const;

private:
    test::TempFolder folder_;
    std::string keyer_;
};

} // namespace zpt::e2e
