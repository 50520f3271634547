/*
 * Tests loading the operator profile from a restart file, building its framed keyer messages,
 * filling the worked call into the prepared exchange, and reading a caller command into the caller
 * fields. ProfileFixture writes a UserRestart.rst body into a temporary folder and loads it into
 * one profile. FakePrompts records what fillPreparedExchange asks the user. Each prepared message
 * has the form "<M,text,pitch,speed,level,>".
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/OperatorProfile.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"
#include "keyer/KeyerCommand.h"

namespace zpt {
namespace {

// A profile loaded from a UserRestart.rst written for the test.
struct ProfileFixture : ::testing::Test {
    test::TempFolder folder;
    test::FakePrompts prompts;
    OperatorProfile profile;

    // Loading the same profile again overwrites only the keys the new body holds.
    void load(const std::string& body)
    {
        folder.write("UserRestart.rst", body);
        loadOperatorProfile(profile, folder.file("UserRestart.rst"));
    }

    // Lines end in CR LF, and each key sets one profile field.
    static std::string standardFile()
    {
        return "USERCALL=W1XYZ\r\nUSERNAME=JOHN\r\nUSERNUMBER=1234\r\nUSERSTATEPROVINCE=MA\r\n"
               "USERPITCH=600\r\nUSERSTONEVOL=50\r\nUSERSPEED=25\r\nUSERCQMSG=CQ ZPT W1XYZ\r\n"
               "USEREXMSG=JOHN 1234\r\nUSERTUMSG=TU\r\nREQCALL=CL?\r\nREQNAME=NAME?\r\nREQNUMBER=NR?\r\n";
    }
};

// A stored volume of 50 becomes side-tone level 127. The prepared exchange starts with the "@ "
// placeholder for the worked call.
TEST_F(ProfileFixture, loadBuildsEveryPreparedMessage)
{
    load(standardFile());
    EXPECT_EQ(profile.operatorCall, "W1XYZ");
    EXPECT_EQ(profile.sideToneLevel, 127);
    EXPECT_EQ(profile.preparedQrl, "<M,QRL?,600,25,127,>");
    EXPECT_EQ(profile.preparedAgn, "<M,AGN,600,25,127,>");
    EXPECT_EQ(profile.preparedTu, "<M,TU,600,25,127,>");
    EXPECT_EQ(profile.preparedCq, "<M,CQ ZPT W1XYZ,600,25,127,>");
    EXPECT_EQ(profile.preparedExchange, "<M,@ JOHN 1234,600,25,127,>");
    EXPECT_EQ(profile.preparedCallRequest, "<M,CL?,600,25,127,>");
    EXPECT_EQ(profile.preparedNameRequest, "<M,NAME?,600,25,127,>");
    EXPECT_EQ(profile.preparedNumberRequest, "<M,NR?,600,25,127,>");
}

// Widths: 12 for the call and the name, 5 for the number, 2 for the state and 100 for the CQ text.
TEST_F(ProfileFixture, fieldsAreCutToTheirWidths)
{
    load("USERCALL=K1ABCDEFGHIJKLM\r\nUSERNAME=BARTHOLOMEW-JAMES\r\nUSERNUMBER=1234567\r\n"
         "USERSTATEPROVINCE=PEI\r\nUSERCQMSG=" + std::string(130, 'Q') + "\r\n");
    EXPECT_EQ(profile.operatorCall, "K1ABCDEFGHIJ");
    EXPECT_EQ(profile.operatorName, "BARTHOLOMEW-");
    EXPECT_EQ(profile.operatorNumber, "12345");
    EXPECT_EQ(profile.operatorStateProvince, "PE");
    EXPECT_EQ(profile.cqText, std::string(100, 'Q'));
}

TEST_F(ProfileFixture, sideToneLevelFromTheStoredVolume)
{
    // Level = volume × 254 / 100, truncated: 25 gives 63 and 5 gives 12. A value that is no number
    // gives 0.
    const std::pair<const char*, int> table[] = {{"100", 254}, {"25", 63}, {"5", 12}, {"", 0}, {"LOUD", 0}};
    for (auto [volume, level] : table) {
        load(std::string("USERSTONEVOL=") + volume + "\r\n");
        EXPECT_EQ(profile.sideToneLevel, level) << volume;
    }
}

TEST_F(ProfileFixture, missingKeysKeepTheirFieldsAndTheMessagesAreStillRebuilt)
{
    load(standardFile());
    // Text keys missing from this second body keep their earlier values, but every message is
    // rebuilt with the new pitch and level.
    load("USERPITCH=700\r\nUSERSTONEVOL=100\r\n");
    EXPECT_EQ(profile.tuText, "TU");
    EXPECT_EQ(profile.preparedTu, "<M,TU,700,25,254,>");
}

TEST_F(ProfileFixture, emptyPitchAndSpeedLeaveTheirPlacesEmpty)
{
    load("USERCQMSG=CQ\r\nUSEREXMSG=\r\n");
    EXPECT_EQ(profile.preparedCq, "<M,CQ,,,0,>");
    EXPECT_EQ(profile.preparedExchange, "<M,@ ,,,0,>");
}

// 3 frame characters + 100 text + ",600,25,127,>" (13 characters) = 116.
TEST_F(ProfileFixture, fullLengthCqTextFillsExactly116)
{
    load(standardFile() + "USERCQMSG=" + std::string(100, 'C') + "\r\n");
    EXPECT_EQ(profile.preparedCq, "<M," + std::string(100, 'C') + ",600,25,127,>");
    EXPECT_EQ(profile.preparedCq.size(), 116u);
}

// A pitch of 1000 is one character longer than 600, so the text loses one character and the
// message stays 116.
TEST_F(ProfileFixture, aFourDigitPitchShortensTheTextNotTheFrame)
{
    load(standardFile() + "USERCQMSG=" + std::string(100, 'C') + "\r\nUSERPITCH=1000\r\n");
    EXPECT_EQ(profile.preparedCq, "<M," + std::string(99, 'C') + ",1000,25,127,>");
    EXPECT_EQ(profile.preparedCq.size(), 116u);
}

TEST_F(ProfileFixture, frameCharactersInMessageTextsBecomeBlanks)
{
    // Commas, "<" and ">" would split or close the frame, so each one becomes a blank.
    load(standardFile() + "USERTUMSG=TU, 73 <EE>\r\nUSEREXMSG=JOHN,1234\r\n");
    EXPECT_EQ(profile.preparedTu, "<M,TU  73  EE ,600,25,127,>");
    EXPECT_EQ(profile.preparedExchange, "<M,@ JOHN 1234,600,25,127,>");
}

TEST_F(ProfileFixture, fillPutsTheWorkedCallInPlaceOfThePlaceholder)
{
    load(standardFile());
    EXPECT_EQ(fillPreparedExchange(profile, "K1ABC", 120, prompts), "<M,K1ABC JOHN 1234,600,25,127,>");
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(ProfileFixture, fillKeepsTheFrameWhenTheCallPushesPastTheWidth)
{
    load(standardFile() + "USEREXMSG=" + std::string(100, 'X') + "\r\n");
    // "VE3ABCDEFGHI " replaces "@ " and adds 11 characters, so the text is cut to 91 X's: 3 + 13 +
    // 91 + 13 = 120.
    const std::string filled = fillPreparedExchange(profile, "VE3ABCDEFGHI", 120, prompts);
    EXPECT_EQ(filled.size(), 120u);
    EXPECT_EQ(filled, "<M,VE3ABCDEFGHI " + std::string(91, 'X') + ",600,25,127,>");
}

TEST_F(ProfileFixture, fillKeepsTheWholeMessageWhenTheExchangeHoldsAnotherAt)
{
    // Only the placeholder at the start is replaced; the "@" inside the message text stays.
    load(standardFile() + "USEREXMSG=JOHN @ HOME\r\n");
    EXPECT_EQ(fillPreparedExchange(profile, "K1ABC", 120, prompts), "<M,K1ABC JOHN @ HOME,600,25,127,>");
}

TEST_F(ProfileFixture, aTypedCallCannotAddAField)
{
    load(standardFile());
    // Commas and ">" in the typed call become blanks, as they do in message texts.
    EXPECT_EQ(fillPreparedExchange(profile, "K1,AB>", 120, prompts), "<M,K1 AB  JOHN 1234,600,25,127,>");
}

TEST_F(ProfileFixture, fillWithoutAPreparedExchangeSaysSoAndSendsNothing)
{
    // In order: empty, no placeholder, no "<M," lead, and no tail after the placeholder. Each
    // returns empty after one prompt.
    const char* prepared[] = {"", "<M,JOHN 1234,600,25,127,>", "@ JOHN", "<M,JOHN@"};
    for (const char* message : prepared) {
        prompts.asked.clear();
        profile.preparedExchange = message;
        EXPECT_EQ(fillPreparedExchange(profile, "K1ABC", 120, prompts), "") << message;
        ASSERT_EQ(prompts.asked.size(), 1u) << message;
        EXPECT_EQ(prompts.asked[0].text, "DEBUG: pLead or pTail is null");
    }
}

TEST(CurrentCaller, takesTheCallerCommandApart)
{
    OperatorProfile profile;
    profile.prefilledName = "BOB";
    // Fields in order: call, name, number, pitch, speed and level. The level is stored as volume =
    // level × 100 / 256, so 128 becomes 50. The prefilled name is left alone.
    setCurrentCaller(profile, "<D,K1ABC,JOHN,1234,750,25,128,>");
    EXPECT_EQ(profile.callerCall, "K1ABC");
    EXPECT_EQ(profile.callerName, "JOHN");
    EXPECT_EQ(profile.callerNumber, "1234");
    EXPECT_EQ(profile.callerPitch, "750");
    EXPECT_EQ(profile.callerSpeed, "25");
    EXPECT_EQ(profile.callerVolume, "50");
    EXPECT_EQ(profile.prefilledName, "BOB");
}

TEST(CurrentCaller, anEmptyFieldShiftsTheOthersLeft)
{
    OperatorProfile profile;
    // Empty fields are skipped, so the values after the call move up one field. The last field
    // read is the closing ">".
    setCurrentCaller(profile, "<D,K1ABC,,1234,750,25,128,>");
    EXPECT_EQ(profile.callerCall, "K1ABC");
    EXPECT_EQ(profile.callerName, "1234");
    EXPECT_EQ(profile.callerNumber, "750");
    EXPECT_EQ(profile.callerPitch, "25");
    EXPECT_EQ(profile.callerSpeed, "128");
    EXPECT_EQ(profile.callerVolume, "0"); // the closing ">" is no level
}

TEST(CurrentCaller, missingFieldsAreEmptyAndAMissingLevelIsZero)
{
    OperatorProfile profile;
    profile.callerName = "OLD";
    // Fields the command lacks are set empty, so an earlier name does not survive.
    setCurrentCaller(profile, "<D,K1ABC,JOHN");
    EXPECT_EQ(profile.callerCall, "K1ABC");
    EXPECT_EQ(profile.callerName, "JOHN");
    EXPECT_EQ(profile.callerNumber, "");
    EXPECT_EQ(profile.callerPitch, "");
    EXPECT_EQ(profile.callerVolume, "0");
}

TEST(CurrentCaller, volumeIsTheLevelAsATruncatedPercentage)
{
    // 255 × 100 / 256 = 99.6, truncated to 99, and 12 gives 4.
    const std::pair<const char*, const char*> table[] = {{"255", "99"}, {"128", "50"}, {"127", "49"}, {"12", "4"}};
    for (auto [level, volume] : table) {
        OperatorProfile profile;
        setCurrentCaller(profile, std::string("<D,K1ABC,JOHN,1234,750,25,") + level + ",>");
        EXPECT_EQ(profile.callerVolume, volume) << level;
    }
}

} // namespace
} // namespace zpt
