/*
 * Tests the operator settings: the exchange each contest sends, the settings form and the restart
 * file of thirteen keys. The form is set up with a file path and a contest, then activated. Its
 * info() is edited directly, and each field's change handler is called as the window would call
 * it. apply writes every key in a fixed order; reading maps keys back while ignoring their case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/OperatorProfile.h"
#include "core/TextFile.h"
#include "fakes/TempFolder.h"
#include "settings/OperatorInfo.h"

namespace zpt {
namespace {

OperatorInfo fullInfo()
{
    // Fields in the order apply writes them: call, name, number, state or province, pitch, volume,
    // speed, CQ, exchange, TU, then the call, name and number requests.
    return OperatorInfo{"QX0Z",     "JOHN",     "1234",         "PEI",       "600",    "50",     "25",
                        "CQ ZPT QX0Z", "JOHN 1234", "TU QX0Z", "CALL?", "NAME?", "NR?"};
}

TEST(ExchangeText, followsTheContest)
{
    struct Case {
        Contest contest;
        const char* name;
        const char* number;
        const char* stateProvince;
        const char* expected;
    };
    // The club test joins name and number with one space even when either is empty. ARRL sends 5NN
    // and the state or province, ignoring name and number.
    const Case cases[] = {
        {Contest::VexilZpt, "JOHN", "1234", "TX", "JOHN 1234"},
        {Contest::VexilZpt, "JOHN", "", "TX", "JOHN "},
        {Contest::VexilZpt, "", "1234", "", " 1234"},
        {Contest::VexilZpt, "", "", "", " "},
        {Contest::ArrlDxCw, "JOHN", "1234", "TX", "5NN TX"},
        {Contest::ArrlDxCw, "JOHN", "1234", "PEI", "5NN PEI"},
        {Contest::ArrlDxCw, "JOHN", "1234", "", "5NN "},
    };
    for (const auto& c : cases) {
        OperatorInfo info;
        info.userName = c.name;
        info.userNumber = c.number;
        info.stateProvince = c.stateProvince;
        EXPECT_EQ(exchangeText(c.contest, info), c.expected) << c.name << "|" << c.number << "|" << c.stateProvince;
    }
}

TEST(OperatorInfoForm, recomputesTheExchangeOnlyFromTheFieldsItsContestSends)
{
    enum class Field { Name, Number, StateProvince };
    struct Edit {
        Field field;
        const char* value;
        const char* exchangeAfter;
    };
    struct Case {
        Contest contest;
        std::vector<Edit> edits;
    };
    // Edits within a case build on each other, so each expected exchange includes the earlier
    // edits.
    const Case cases[] = {
        // The club test sends name and number; a state or province leaves its exchange alone.
        {Contest::VexilZpt,
         {{Field::Name, "JOHN", "JOHN "}, {Field::Number, "77", "JOHN 77"}, {Field::StateProvince, "TX", "JOHN 77"}}},
        // The ARRL test sends the state or province; name and number leave what was typed.
        {Contest::ArrlDxCw,
         {{Field::Name, "JOHN", "typed"}, {Field::Number, "77", "typed"}, {Field::StateProvince, "TX", "5NN TX"}}},
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        OperatorInfoForm form;
        form.setup(folder.file("UserRestart.rst"), c.contest);
        form.activate();
        // A hand-typed exchange shows which handlers leave the exchange alone.
        form.info().exchangeMessage = "typed";
        for (const auto& e : c.edits) {
            SCOPED_TRACE(std::string(c.contest == Contest::VexilZpt ? "club" : "ARRL") + " after " + e.value);
            switch (e.field) {
            case Field::Name:
                form.info().userName = e.value;
                form.nameOrNumberChanged();
                break;
            case Field::Number:
                form.info().userNumber = e.value;
                form.nameOrNumberChanged();
                break;
            case Field::StateProvince:
                form.info().stateProvince = e.value;
                form.stateProvinceChanged();
                break;
            }
            EXPECT_EQ(form.info().exchangeMessage, e.exchangeAfter);
        }
    }
}

TEST(OperatorInfoForm, applyStoresTheDerivedExchangeOverWhatWasTyped)
{
    test::TempFolder folder;
    OperatorInfoForm form;
    form.setup(folder.file("UserRestart.rst"), Contest::ArrlDxCw);
    form.activate();
    EXPECT_FALSE(form.applied());
    form.info() = fullInfo();
    form.info().exchangeMessage = "MY OWN TEXT";
    // Apply writes the exchange derived from the contest, 5NN PEI, in place of the typed text.
    form.apply();
    EXPECT_TRUE(form.applied());
    EXPECT_EQ(readWholeFile(folder.file("UserRestart.rst")),
              "USERCALL=QX0Z\r\nUSERNAME=JOHN\r\nUSERNUMBER=1234\r\nUSERSTATEPROVINCE=PEI\r\nUSERPITCH=600\r\n"
              "USERSTONEVOL=50\r\nUSERSPEED=25\r\nUSERCQMSG=CQ ZPT QX0Z\r\nUSEREXMSG=5NN PEI\r\nUSERTUMSG=TU QX0Z\r\n"
              "REQCALL=CALL?\r\nREQNAME=NAME?\r\nREQNUMBER=NR?\r\n");
}

TEST(OperatorInfoForm, appliedInfoLoadsIntoTheProfileCutToItsWidths)
{
    test::TempFolder folder;
    OperatorInfoForm form;
    form.setup(folder.file("UserRestart.rst"), Contest::ArrlDxCw);
    form.activate();
    form.info() = fullInfo();
    form.info().userName = "BARTHOLOMEWXYZ";
    form.apply();
    OperatorProfile profile;
    loadOperatorProfile(profile, folder.file("UserRestart.rst"));
    // The profile keeps two characters of the state or province and twelve of the name, but takes
    // the exchange whole.
    EXPECT_EQ(profile.operatorStateProvince, "PE");
    EXPECT_EQ(profile.operatorName, "BARTHOLOMEWX");
    EXPECT_EQ(profile.exchangeText, "5NN PEI");
    EXPECT_EQ(profile.operatorPitch, "600");
}

TEST(OperatorInfoForm, applyingEmptyFieldsWritesAllThirteenKeys)
{
    for (const auto& [contest, exchange] : {std::pair{Contest::VexilZpt, " "}, std::pair{Contest::ArrlDxCw, "5NN "}}) {
        test::TempFolder folder;
        OperatorInfoForm form;
        form.setup(folder.file("UserRestart.rst"), contest);
        form.activate();
        // With every field empty, apply still writes all thirteen keys. The derived exchange is a
        // single space for the club test and 5NN with a space for ARRL.
        form.apply();
        EXPECT_EQ(readWholeFile(folder.file("UserRestart.rst")),
                  std::string("USERCALL=\r\nUSERNAME=\r\nUSERNUMBER=\r\nUSERSTATEPROVINCE=\r\nUSERPITCH=\r\n"
                              "USERSTONEVOL=\r\nUSERSPEED=\r\nUSERCQMSG=\r\nUSEREXMSG=") +
                      exchange + "\r\nUSERTUMSG=\r\nREQCALL=\r\nREQNAME=\r\nREQNUMBER=\r\n");
    }
}

TEST(OperatorInfoForm, namesTheRequiredFieldsStillEmptyInTheWindowsOrder)
{
    struct Case {
        Contest contest;
        void (*change)(OperatorInfo&);
        const char* missing;
    };
    // Missing fields are named in window order, joined by commas, with the error prefix and a
    // final full stop; none missing gives an empty text. The exchange message is never among them.
    const Case cases[] = {
        {Contest::VexilZpt, [](OperatorInfo&) {}, ""},
        {Contest::VexilZpt, [](OperatorInfo& i) { i = OperatorInfo{}; },
         "ERROR: Fill in before Apply: User Call Sign, User Name, User Number, Side Tone Pitch, Side Tone Volume, "
         "Sending Speed, CQ Message, TU Message."},
        // Blanks alone send nothing: they count as empty.
        {Contest::VexilZpt, [](OperatorInfo& i) { i.userName = "  "; i.tuMessage = " "; },
         "ERROR: Fill in before Apply: User Name, TU Message."},
        // Each contest asks for what its exchange sends.
        {Contest::VexilZpt, [](OperatorInfo& i) { i.stateProvince = ""; }, ""},
        {Contest::ArrlDxCw, [](OperatorInfo& i) { i.userName = i.userNumber = ""; }, ""},
        {Contest::ArrlDxCw, [](OperatorInfo& i) { i.stateProvince = ""; i.speed = ""; },
         "ERROR: Fill in before Apply: State/Province, Sending Speed."},
        // The request texts may stay empty.
        {Contest::VexilZpt, [](OperatorInfo& i) { i.requestCall = i.requestName = i.requestNumber = ""; }, ""},
    };
    for (const auto& c : cases) {
        OperatorInfo info = fullInfo();
        c.change(info);
        EXPECT_EQ(missingOperatorFieldsText(missingOperatorFields(c.contest, info)), c.missing);
    }
}

TEST(OperatorInfoForm, offersDefaultsOnlyWhenNothingIsStoredAndTheirTextsFollowTheCall)
{
    for (Contest contest : {Contest::VexilZpt, Contest::ArrlDxCw}) {
        const bool arrl = contest == Contest::ArrlDxCw;
        test::TempFolder folder;
        OperatorInfoForm form;
        form.setup(folder.file("UserRestart.rst"), contest);
        form.activate();
        // No file is stored, so defaults are offered.
        form.offerDefaults();
        const OperatorInfo& i = form.info();
        EXPECT_EQ(i.pitch + "|" + i.sideToneVolume + "|" + i.speed, "600|50|25");
        EXPECT_EQ(i.cqMessage, arrl ? "CQ TEST" : "CQ ZPT");
        EXPECT_EQ(i.requestName, arrl ? "RST?" : "NAME?");
        EXPECT_EQ(i.requestNumber, arrl ? "PWR?" : "NR?");

        form.info().userCall = "QX0Z";
        // A changed call updates the CQ text and fills TU with TU and the call.
        form.callChanged();
        EXPECT_EQ(i.cqMessage, arrl ? "CQ TEST QX0Z" : "CQ ZPT QX0Z");
        EXPECT_EQ(i.tuMessage, "TU QX0Z");
        form.info().tuMessage = "TNX QX0Z";
        form.info().userCall = "QX0ZZ";
        form.callChanged();
        EXPECT_EQ(i.cqMessage, arrl ? "CQ TEST QX0ZZ" : "CQ ZPT QX0ZZ");
        EXPECT_EQ(i.tuMessage, "TNX QX0Z") << "a text of the user's own stays";

        // Once anything is stored, an empty field is the user's choice and stays empty.
        folder.write("UserRestart.rst", "USERCALL=QX0Z\r\n");
        OperatorInfoForm stored;
        stored.setup(folder.file("UserRestart.rst"), contest);
        stored.activate();
        // The file holds only the call, yet the pitch and CQ stay empty.
        stored.offerDefaults();
        EXPECT_EQ(stored.info().pitch, "");
        EXPECT_EQ(stored.info().cqMessage, "");
    }
}

TEST(OperatorInfoFile, thirteenKeysRoundTrip)
{
    test::TempFolder folder;
    const OperatorInfo written = fullInfo();
    writeOperatorInfo(folder.file("UserRestart.rst"), written);
    OperatorInfo read;
    // Reading returns true when the file exists.
    ASSERT_TRUE(readOperatorInfo(folder.file("UserRestart.rst"), Contest::VexilZpt, read));
    EXPECT_EQ(read.userCall, written.userCall);
    EXPECT_EQ(read.userName, written.userName);
    EXPECT_EQ(read.userNumber, written.userNumber);
    EXPECT_EQ(read.stateProvince, "PEI");
    EXPECT_EQ(read.pitch, written.pitch);
    EXPECT_EQ(read.sideToneVolume, written.sideToneVolume);
    EXPECT_EQ(read.speed, written.speed);
    EXPECT_EQ(read.cqMessage, written.cqMessage);
    EXPECT_EQ(read.exchangeMessage, written.exchangeMessage);
    EXPECT_EQ(read.tuMessage, written.tuMessage);
    EXPECT_EQ(read.requestCall, written.requestCall);
    EXPECT_EQ(read.requestName, written.requestName);
    EXPECT_EQ(read.requestNumber, written.requestNumber);
}

TEST(OperatorInfoFile, activationBringsBackTheStoredValues)
{
    test::TempFolder folder;
    // The stored exchange comes after name and number and wins over the derived one.
    folder.write("UserRestart.rst", "USERNAME=JOHN\r\nUSERNUMBER=12\r\nUSEREXMSG=JOHN OLD\r\nUSERPITCH=405\r\n"
                                    "userspeed=25\r\n");
    OperatorInfo info;
    info.pitch = "600";
    info.cqMessage = "kept";
    readOperatorInfo(folder.file("UserRestart.rst"), Contest::VexilZpt, info);
    EXPECT_EQ(info.exchangeMessage, "JOHN OLD");
    // A value outside its list clears the field, here overwriting the 600 set before reading.
    EXPECT_EQ(info.pitch, "");      // 405 is no list item
    EXPECT_EQ(info.speed, "25");
    EXPECT_EQ(info.cqMessage, "kept"); // not in the file

    // Without a stored exchange the club test derives it from name and number.
    folder.write("UserRestart.rst", "USERNAME=JOHN\r\nUSERNUMBER=12\r\n");
    readOperatorInfo(folder.file("UserRestart.rst"), Contest::VexilZpt, info);
    EXPECT_EQ(info.exchangeMessage, "JOHN 12");
    info.exchangeMessage = "5NN TX";
    // Under ARRL neither name nor number feed the exchange, and this file stores no state or
    // province, so the exchange already held stays.
    readOperatorInfo(folder.file("UserRestart.rst"), Contest::ArrlDxCw, info);
    EXPECT_EQ(info.exchangeMessage, "5NN TX");

    // A missing file returns false.
    EXPECT_FALSE(readOperatorInfo(folder.file("missing.rst"), Contest::VexilZpt, info));
}

TEST(OperatorInfoLists, holdTheirItems)
{
    // The list of state and province codes has 65 entries, starting at AB and ending at YT.
    ASSERT_EQ(stateProvinceCodes().size(), 65u);
    EXPECT_EQ(stateProvinceCodes().front(), "AB");
    EXPECT_EQ(stateProvinceCodes()[46], "PAC");
    EXPECT_EQ(stateProvinceCodes()[47], "PEI");
    EXPECT_EQ(stateProvinceCodes().back(), "YT");
    EXPECT_EQ(sideTonePitchItems().size(), 31u);
    EXPECT_EQ(sideToneVolumeItems().size(), 20u);
    EXPECT_EQ(sendingSpeedItems().size(), 26u);
    EXPECT_EQ(requestNameLabel(Contest::ArrlDxCw), "Request RST");
    EXPECT_EQ(requestNumberLabel(Contest::ArrlDxCw), "Request Power");
    EXPECT_EQ(requestNameLabel(Contest::VexilZpt), "Request Name");
    EXPECT_EQ(requestNumberLabel(Contest::VexilZpt), "Request Number");
}

} // namespace
} // namespace zpt
