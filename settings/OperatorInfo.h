#pragma once

#include <string>
#include <vector>

#include "core/MainState.h"

namespace zpt {

// The operator information as the window holds it and UserRestart.rst stores it:
// whole texts, as typed; an empty list value means no selection.
struct OperatorInfo {
    std::string userCall;
    std::string userName;
    std::string userNumber;
    std::string stateProvince;
    std::string pitch;
    std::string sideToneVolume;
    std::string speed;
    std::string cqMessage;
    std::string exchangeMessage;
    std::string tuMessage;
    std::string requestCall;
    std::string requestName;
    std::string requestNumber;
};

// The 65 state and province codes, in list order.
const std::vector<std::string>& stateProvinceCodes();
const std::vector<std::string>& sideTonePitchItems();  // "400" to "700" by 10
const std::vector<std::string>& sideToneVolumeItems(); // "5" to "100" by 5
const std::vector<std::string>& sendingSpeedItems();   // "15" to "40"

// The operator's exchange: name, a blank and number in the club test; "5NN "
// and the state or province in ARRL DX CW.
std::string exchangeText(Contest contest, const OperatorInfo& info);

// What a new operator finds in the window before anything is stored: a side
// tone of 600 Hz at 50 % and 25 wpm, and message texts that work at once. The
// CQ and TU texts carry the call (none yet when it is empty).
OperatorInfo operatorDefaults(Contest contest, const std::string& userCall);
std::string defaultCqMessage(Contest contest, const std::string& userCall);
std::string defaultTuMessage(const std::string& userCall);

// The labels of the required fields left empty (blanks count as empty), in the
// window's order: the call, the exchange the contest sends (name and number, or
// the state or province), pitch, volume, speed, and the CQ and TU texts, without
// which the keyer would stay silent.
std::vector<std::string> missingOperatorFields(Contest contest, const OperatorInfo& info);
// "ERROR: Fill in before Apply: ..." naming those fields; empty when none is missing.
std::string missingOperatorFieldsText(const std::vector<std::string>& fields);

// The labels of the two last request fields.
std::string requestNameLabel(Contest contest);
std::string requestNumberLabel(Contest contest);

// Writes the thirteen keys, always in the same order.
void writeOperatorInfo(const std::string& path, const OperatorInfo& info);

// Applies UserRestart.rst over the info as the window's activation does: keys
// absent from the file keep what the info held; a list value that is not an
// item clears that list. A stored name or number recomputes the exchange in the
// club test, and a stored exchange text, coming later, wins. False when the file
// does not exist.
bool readOperatorInfo(const std::string& path, Contest contest, OperatorInfo& info);

// The operator information window's behaviour, without the window.
class OperatorInfoForm {
public:
    // Before each showing.
    void setup(const std::string& settingsPath, Contest contest);
    // When the window is shown: not applied yet, the stored values put back.
    void activate();
    // With nothing stored yet, the defaults fill the fields still empty.
    void offerDefaults();

    // The user edited the call: CQ and TU texts that still hold the default
    // for the former call follow it; texts the user wrote stay.
    void callChanged();

    // The user edited the name or number field.
    void nameOrNumberChanged();
    // The user chose another state or province.
    void stateProvinceChanged();
    // "Apply": the exchange recomputed, the file written, the window to close.
    void apply();
    // The required fields still empty (see missingOperatorFields).
    std::vector<std::string> missingFields() const { return missingOperatorFields(contest_, info_); }

    OperatorInfo& info() { return info_; }
    const OperatorInfo& info() const { return info_; }
    Contest contest() const { return contest_; }
    bool applied() const { return applied_; }

private:
    std::string path_;
    Contest contest_ = Contest::VexilZpt;
    OperatorInfo info_;
    std::string followedCall_; // the call the CQ and TU texts were last derived from
    bool applied_ = false;
};

} // namespace zpt
