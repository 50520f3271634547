/*
 * Supplies the texts and the contest flag that depend on which contest is running. Each function
 * tests only for ARRL DX CW and gives the club contest's version for everything else. Any unknown
 * contest name therefore gets the Vexil ZPT header, instruction and flag.
 */
#include "core/MainState.h"

#include "core/Utility.h"

namespace zpt {

std::string logHeaderLine(Contest contest)
{
    if (contest == Contest::ArrlDxCw)
        return std::string("---DATE----UTC--CALL----------RST----------") +
               "POWER----:CALL--------RST--------POWER--------" + "PTS--PITCH--SPEED--VOL%";
    return std::string("---DATE----UTC--CALL----------NAME---------") +
           "NUMBER---:CALL--------NAME-------NUMBER-------" + "PTS--PITCH--SPEED--VOL%";
}

std::string importInstruction(Contest contest)
{
    if (contest == Contest::ArrlDxCw)
        return std::string("Use this form to build a pool of possible ") +
               "callers from a list of ARRL DX stations. Just " +
               "use a super check partial file (MASTERDX.SCP) " +
               "for the source and the program will add the " +
               "signal report and power indicators chosen " + "randomly from a list. ";
    return std::string("Use this form to build a pool of possible ") +
           "callers from a list of Vexil members. The " + "source file is assumed to be a CSV (comma " +
           "separated values) file with the first three " + "elements being Call, Name, Number. Any " +
           "additional elements in the file will be " + "ignored.";
}

Contest contestFromName(const std::string& name)
{
    // The comparison ignores letter case, so "arrl dx cw" also selects ARRL DX CW.
    return equalsIgnoreCase(name, arrlContestName) ? Contest::ArrlDxCw : Contest::VexilZpt;
}

} // namespace zpt
