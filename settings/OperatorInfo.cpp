#include "settings/OperatorInfo.h"

#include "settings/SettingsFile.h"

namespace zpt {
namespace {

void applyListValue(std::string& target, const std::vector<std::string>& items, const std::string& value)
{
    const auto index = selectListItem(items, value);
    target = index ? items[*index] : std::string();
}

} // namespace

const std::vector<std::string>& stateProvinceCodes()
{
    static const std::vector<std::string> codes{
        "AB", "AK", "AL", "AR", "AZ", "BC", "CA", "CO",  "CT",  "DC", "DE", "FL", "GA", "IA", "ID", "IL", "IN",
        "KS", "KY", "LA", "MA", "MB", "MD", "ME", "MI",  "MN",  "MO", "MS", "MT", "NB", "NC", "ND", "NE", "NH",
        "NJ", "NL", "NM", "NS", "NT", "NV", "NY", "OH",  "OK",  "ON", "OR", "PA", "PAC", "PEI", "PR", "QC", "RI",
        "SC", "SD", "SK", "TN", "TX", "UT", "VA", "VI",  "VT",  "WA", "WI", "WV", "WY", "YT"};
    return codes;
}

const std::vector<std::string>& sideTonePitchItems()
{
    static const std::vector<std::string> items = numberItems(400, 700, 10);
    return items;
}

const std::vector<std::string>& sideToneVolumeItems()
{
    static const std::vector<std::string> items = numberItems(5, 100, 5);
    return items;
}

const std::vector<std::string>& sendingSpeedItems()
{
    static const std::vector<std::string> items = numberItems(15, 40, 1);
    return items;
}

std::string exchangeText(Contest contest, const OperatorInfo& info)
{
    if (contest == Contest::ArrlDxCw)
        return "5NN " + info.stateProvince;
    return info.userName + " " + info.userNumber;
}

std::string requestNameLabel(Contest contest)
{
    return contest == Contest::ArrlDxCw ? "Request RST" : "Request Name";
}

std::string requestNumberLabel(Contest contest)
{
    return contest == Contest::ArrlDxCw ? "Request Power" : "Request Number";
}

void writeOperatorInfo(const std::string& path, const OperatorInfo& i)
{
    writeSettingsFile(path, {{"USERCALL", i.userCall},
                             {"USERNAME", i.userName},
                             {"USERNUMBER", i.userNumber},
                             {"USERSTATEPROVINCE", i.stateProvince},
                             {"USERPITCH", i.pitch},
                             {"USERSTONEVOL", i.sideToneVolume},
                             {"USERSPEED", i.speed},
                             {"USERCQMSG", i.cqMessage},
                             {"USEREXMSG", i.exchangeMessage},
                             {"USERTUMSG", i.tuMessage},
                             {"REQCALL", i.requestCall},
                             {"REQNAME", i.requestName},
                             {"REQNUMBER", i.requestNumber}});
}

bool readOperatorInfo(const std::string& path, Contest contest, OperatorInfo& i)
{
    // Name and number behave as typed into the window: in the club test they
    // recompute the exchange on the way.
    auto typed = [contest, &i](std::string& field) {
        return [contest, &i, &field](const std::string& v) {
            field = v;
            if (contest == Contest::VexilZpt)
                i.exchangeMessage = exchangeText(contest, i);
        };
    };
    auto text = [](std::string& field) { return [&field](const std::string& v) { field = v; }; };
    auto list = [](std::string& field, const std::vector<std::string>& items) {
        return [&field, &items](const std::string& v) { applyListValue(field, items, v); };
    };
    return readSettingsFile(path, {
                                      {"USERCALL", text(i.userCall)},
                                      {"USERNAME", typed(i.userName)},
                                      {"USERNUMBER", typed(i.userNumber)},
                                      {"USERSTATEPROVINCE", list(i.stateProvince, stateProvinceCodes())},
                                      {"USERPITCH", list(i.pitch, sideTonePitchItems())},
                                      {"USERSTONEVOL", list(i.sideToneVolume, sideToneVolumeItems())},
                                      {"USERSPEED", list(i.speed, sendingSpeedItems())},
                                      {"USERCQMSG", text(i.cqMessage)},
                                      {"USEREXMSG", text(i.exchangeMessage)},
                                      {"USERTUMSG", text(i.tuMessage)},
                                      {"REQCALL", text(i.requestCall)},
                                      {"REQNAME", text(i.requestName)},
                                      {"REQNUMBER", text(i.requestNumber)},
                                  });
}

void OperatorInfoForm::setup(const std::string& settingsPath, Contest contest)
{
    path_ = settingsPath;
    contest_ = contest;
}

void OperatorInfoForm::activate()
{
    applied_ = false;
    readOperatorInfo(path_, contest_, info_);
}

void OperatorInfoForm::nameOrNumberChanged()
{
    if (contest_ == Contest::VexilZpt)
        info_.exchangeMessage = exchangeText(contest_, info_);
}

void OperatorInfoForm::stateProvinceChanged()
{
    if (contest_ == Contest::ArrlDxCw)
        info_.exchangeMessage = exchangeText(contest_, info_);
}

void OperatorInfoForm::apply()
{
    info_.exchangeMessage = exchangeText(contest_, info_);
    writeOperatorInfo(path_, info_);
    applied_ = true;
}

} // namespace zpt
