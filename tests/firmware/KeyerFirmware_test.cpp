#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/CalibrationRun.h"
#include "firmware/SimulatedKeyer.h"
#include "keyer/CommPort.h"
#include "keyer/KeyerCommand.h"
#include "morse/MorseCode.h"
#include "morse/MorseWalker.h"
#include "morse/ParisTiming.h"

namespace zpt::test {
namespace {

using namespace zpt::keyer;

// One burst of tone on the pin: from its first rising edge to its last edge.
struct ToneMark {
    double downMs = 0;
    double upMs = 0;
    double firstRiseMs = 0;
    double lastRiseMs = 0;
    int rises = 0;
};

// A transmission as heard on the pin, with the level the potentiometer got
// before it.
struct Heard {
    std::string text;
    double pitch = 0;
    int wiper = -1;
    double levelSetMs = 0;
    std::vector<ToneMark> marks;
};

std::vector<ToneMark> toneMarks(const std::vector<SimulatedKeyer::Edge>& edges)
{
    std::vector<ToneMark> marks;
    double last = -1e9;
    for (const auto& e : edges) {
        const double t = SimulatedKeyer::msAt(e.cycle);
        if (t - last > 6.0 && e.high) {   // longer than any half period of a pitch over 100 Hz
            marks.push_back({t, t, t, t, 0});
        }
        if (marks.empty())
            continue;
        marks.back().upMs = t;
        if (e.high) {
            marks.back().lastRiseMs = t;
            ++marks.back().rises;
        }
        last = t;
    }
    return marks;
}

char characterOf(const std::string& pattern)
{
    static const std::map<std::string, char> table = [] {
        std::map<std::string, char> t;
        for (int c = 0; c < 128; ++c) {
            std::uint8_t code = morse::morseCode(static_cast<char>(c));
            if (code == 0 || (c >= 'a' && c <= 'z'))
                continue;
            std::string p;
            for (; code > 1; code >>= 1)
                p.push_back(code & 1 ? '-' : '.');
            t[p] = static_cast<char>(c);
        }
        return t;
    }();
    const auto it = table.find(pattern);
    return it == table.end() ? '#' : it->second;
}

// Reads Morse from the marks: the dit is the shortest mark or gap, a dah is over
// two dits, a gap over two dits ends a character and over five a word. (So a
// text of one mark reads as "E": the tests avoid them.)
std::string decode(const std::vector<ToneMark>& marks)
{
    if (marks.empty())
        return {};
    double dit = 1e9;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        dit = std::min(dit, marks[i].upMs - marks[i].downMs);
        if (i + 1 < marks.size())
            dit = std::min(dit, marks[i + 1].downMs - marks[i].upMs);
    }
    std::string text;
    std::string pattern;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        pattern.push_back(marks[i].upMs - marks[i].downMs > 2 * dit ? '-' : '.');
        const double gap = i + 1 < marks.size() ? marks[i + 1].downMs - marks[i].upMs : 1e9;
        if (gap > 2 * dit) {
            text.push_back(characterOf(pattern));
            pattern.clear();
            if (gap > 5 * dit && i + 1 < marks.size())
                text.push_back(' ');
        }
    }
    return text;
}

// Every transmission begins with its level on the potentiometer, so the SPI
// writes divide the pin's record into transmissions.
std::vector<Heard> transmissions(const SimulatedKeyer& keyer)
{
    const auto marks = toneMarks(keyer.toneEdges());
    const auto& writes = keyer.spiWrites();
    std::vector<Heard> heard;
    for (std::size_t k = 0; k < writes.size(); ++k) {
        Heard h;
        h.levelSetMs = SimulatedKeyer::msAt(writes[k].cycle);
        const double until = k + 1 < writes.size() ? SimulatedKeyer::msAt(writes[k + 1].cycle) : 1e18;
        if (writes[k].bytes.size() == 2 && writes[k].bytes[0] == 0x11)
            h.wiper = writes[k].bytes[1];
        for (const auto& m : marks)
            if (m.downMs >= h.levelSetMs && m.downMs < until)
                h.marks.push_back(m);
        h.text = decode(h.marks);
        double periods = 0;
        double span = 0;
        for (const auto& m : h.marks) {
            periods += m.rises - 1;
            span += m.lastRiseMs - m.firstRiseMs;
        }
        h.pitch = span > 0 ? periods * 1000.0 / span : 0;
        heard.push_back(h);
    }
    return heard;
}

// The keyer on a simulated chip, and the program's own serial port talking to it.
class KeyerFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override { boot({}); }

    void boot(std::vector<std::uint8_t> eeprom)
    {
        port.reset();
        keyer = std::make_unique<SimulatedKeyer>(ZPT_KEYER_ELF, std::move(eeprom));
        port = std::make_unique<TCommPort>();
        port->setPortName(keyer->slavePath());
        port->setBaudRate(9600);
        port->setDataBits(8);
        port->setParity(Parity::None);
        port->setStopBits(StopBits::One);
        port->open();
        keyer->runFor(20);   // the firmware starts up
        send("\r", 0);       // what the program writes right after opening the port
    }

    // Writes one command as the program does, then lets the simulation run on.
    void send(const std::string& command, double thenMs)
    {
        ASSERT_TRUE(port->writeText(command));
        ASSERT_TRUE(keyer->collect(command.size())) << command;
        keyer->runFor(thenMs);
    }

    // The user listens until the keyer has sounded everything sent so far.
    void listen()
    {
        for (int i = 0; i < 1200; ++i) {
            keyer->runFor(100);
            const auto& edges = keyer->toneEdges();
            const double lastEdge = edges.empty() ? 0 : SimulatedKeyer::msAt(edges.back().cycle);
            if (keyer->nowMs() - lastEdge > 1000)
                return;
        }
        FAIL() << "the keyer never fell silent";
    }

    // The wiper a message at full level gets: the top of the range the keyer keeps.
    int storedTop()
    {
        const std::size_t before = keyer->spiWrites().size();
        send(messageCommand("EE", "600", "40", 255), 0);
        listen();
        const auto heard = transmissions(*keyer);
        return heard.size() > before ? heard.back().wiper : -1;
    }

    std::unique_ptr<SimulatedKeyer> keyer;
    std::unique_ptr<TCommPort> port;
};

std::vector<std::string> textsOf(const std::vector<Heard>& heard)
{
    std::vector<std::string> out;
    for (const auto& h : heard)
        out.push_back(h.text);
    return out;
}

TEST_F(KeyerFirmwareTest, clubSessionSoundsWhatEachCommandAsks)
{
    // The program's own pacing between the commands of one step; the user
    // listens to the caller before the next step.
    send(messageCommand("CQ TEST DE K1ABC", "600", "25", 127), 0);
    send(callerCommand("W1XYZ", "BOB", "123", 640, "24", "178"), 500);
    send(callCommand(), 0);
    listen();
    send(messageCommand("W1XYZ JOHN 1234", "600", "25", 127), 500);
    send(workedCallCommand("W1XYZ"), 0);
    listen();
    send(messageCommand("TU K1ABC", "600", "25", 127), 0);
    send(callerCommand("K9ZZ", "ANN", "7", 520, "30", "90"), 500);
    send(callCommand(), 0);
    listen();
    send(messageCommand("NAME?", "600", "25", 127), 750);
    send(nameRepeatCommand(), 0);
    listen();
    send(messageCommand("AGN", "600", "25", 127), 750);
    send(againCommand(), 0);
    listen();
    send(sCommand(), 500);
    send(messageCommand("K9Z ANN 7", "600", "25", 127), 500);
    send(workedCallCommand("k9z"), 0);
    send(numberRepeatCommand(), 0);   // queued behind the exchange while it sounds
    listen();

    const auto heard = transmissions(*keyer);
    EXPECT_EQ(textsOf(heard), (std::vector<std::string>{"CQ TEST DE K1ABC", "W1XYZ", "W1XYZ JOHN 1234", "BOB 123",
                                                       "TU K1ABC", "K9ZZ", "NAME?", "ANN ANN", "AGN", "ANN ANN",
                                                       "K9Z ANN 7", "K9ZZ ANN 7", "7 7"}));
    const std::vector<int> pitches{600, 640, 600, 640, 600, 520, 600, 520, 600, 520, 600, 520, 520};
    const std::vector<int> levels{127, 178, 127, 178, 127, 90, 127, 90, 127, 90, 127, 90, 90};
    ASSERT_EQ(heard.size(), pitches.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].pitch, pitches[i], 0.5) << heard[i].text;
        EXPECT_EQ(heard[i].wiper, levels[i]) << heard[i].text;   // erased EEPROM: bottom 0, top 255
        ASSERT_FALSE(heard[i].marks.empty());
        EXPECT_LT(heard[i].levelSetMs, heard[i].marks.front().downMs);
    }
    // The caller behind the CQ answers 150 to 400 ms after it, as drawn.
    const double pause = heard[1].marks.front().downMs - heard[0].marks.back().upMs;
    EXPECT_GE(pause, 150.0);
    EXPECT_LE(pause, 400.0 + 1.5);   // the last half period of the tone may end early
    // The queued repeat of the number follows the exchange the same way.
    const double pause2 = heard[12].marks.front().downMs - heard[11].marks.back().upMs;
    EXPECT_GE(pause2, 150.0);
    EXPECT_LE(pause2, 400.0 + 1.5);
    EXPECT_NE(keyer->sentBack().find("ZPT keyer ready"), std::string::npos);
}

TEST_F(KeyerFirmwareTest, arrlCallerSendsReportAndPowerAndItsCallWhenMiscopied)
{
    send(callerCommand("DL1XYZ", "5NN", "KW", 700, "28", "200"), 0);
    send(callCommand(), 0);
    listen();
    send(workedCallCommand("DL1XZ"), 0);
    listen();
    send(workedCallCommand("dl1xyz"), 0);
    listen();
    EXPECT_EQ(textsOf(transmissions(*keyer)), (std::vector<std::string>{"DL1XYZ", "DL1XYZ 5NN KW", "5NN KW"}));
}

TEST_F(KeyerFirmwareTest, noiseAndBrokenFramesAreSkipped)
{
    send("\r\nhello<M,E", 0);
    send("<M,TEST,600,20,100,>", 0);
    send("zz<>,<,>", 0);
    send("<M," + std::string(300, 'E') + ",600,20,100,>", 0);   // longer than any command
    send("<C,><X,K1ABC,><N,><R,><A,>", 0);                      // no caller loaded yet
    send("<M,IT,600,20,100,>", 0);
    listen();
    EXPECT_EQ(textsOf(transmissions(*keyer)), (std::vector<std::string>{"TEST", "IT"}));
}

TEST_F(KeyerFirmwareTest, levelRangeSurvivesAPowerCycle)
{
    send(messageCommand("EE", "600", "40", 200), 0);
    listen();
    send(maximumLevelCommand(200), 500);
    send(minimumLevelCommand(40), 500);
    send(messageCommand("EE", "600", "40", 255), 0);
    send(messageCommand("EE", "600", "40", 0), 0);
    send(messageCommand("EE", "600", "40", 128), 0);
    listen();
    auto heard = transmissions(*keyer);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].wiper, 200);   // a new board: the whole range
    EXPECT_EQ(heard[1].wiper, 200);
    EXPECT_EQ(heard[2].wiper, 40);
    EXPECT_EQ(heard[3].wiper, morse::placedLevel(128, 40, 200));

    keyer->runFor(6000);   // the levels are stored once the level commands stop
    boot(keyer->eeprom());
    send(messageCommand("EE", "600", "40", 255), 0);
    send(messageCommand("EE", "600", "40", 0), 0);
    listen();
    heard = transmissions(*keyer);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].wiper, 200);
    EXPECT_EQ(heard[1].wiper, 40);
}

TEST_F(KeyerFirmwareTest, parisTimingPitchAndLatency)
{
    // Each speed at its own pitch; the keyer is idle before each, so the first
    // key-down follows the command's last byte at once.
    struct Run {
        int wpm;
        int pitch;
    };
    const Run runs[] = {{10, 400}, {20, 600}, {30, 1000}, {40, 600}};
    for (const Run& run : runs) {
        const std::size_t before = keyer->spiWrites().size();
        const std::size_t bytesBefore = keyer->bytesReceived().size();
        send(messageCommand("PARIS PARIS", std::to_string(run.pitch), std::to_string(run.wpm), 200), 0);
        listen();
        // Nothing else was sent: the last byte received is the command's last.
        ASSERT_GT(keyer->bytesReceived().size(), bytesBefore);
        const double lastByteMs = SimulatedKeyer::msAt(keyer->bytesReceived().back());
        const auto heard = transmissions(*keyer);
        ASSERT_EQ(heard.size(), before + 1);
        const Heard& h = heard.back();
        EXPECT_EQ(h.text, "PARIS PARIS");

        // Key-downs against PARIS, counted in dits from the first.
        const double dit = 1200.0 / run.wpm;
        const std::vector<int> downs = [] {
            std::vector<int> units;
            morse::UnitMark m;
            const std::string text = "PARIS PARIS";
            morse::MorseWalker<std::string> walker(text);
            while (walker.next(m))
                units.push_back(static_cast<int>(m.down));
            return units;
        }();
        ASSERT_EQ(h.marks.size(), downs.size());
        double worstGap = 0;
        double worstGapUs = 0;
        for (std::size_t i = 1; i < downs.size(); ++i) {
            const double ideal = (downs[i] - downs[i - 1]) * dit;
            const double got = h.marks[i].downMs - h.marks[i - 1].downMs;
            worstGap = std::max(worstGap, std::abs(got - ideal) / ideal);
            worstGapUs = std::max(worstGapUs, 1000 * std::abs(got - ideal));
        }
        const double idealSpan = downs.back() * dit;
        const double span = h.marks.back().downMs - h.marks.front().downMs;
        const double spanError = (span - idealSpan) / idealSpan;
        // Key-up ends on the tone's own half period, so a mark is at most half a
        // period short.
        double worstMarkMs = 0;
        for (const auto& m : h.marks) {
            const double length = m.upMs - m.downMs;
            const double ideal = length > 2 * dit ? 3 * dit : dit;
            worstMarkMs = std::max(worstMarkMs, std::abs(length - ideal));
        }
        const double latency = h.marks.front().downMs - lastByteMs;
        EXPECT_LT(std::abs(spanError), 0.001) << run.wpm;
        EXPECT_LT(worstGap, 0.001) << run.wpm;
        EXPECT_LE(worstMarkMs, 500.0 / run.pitch + 0.01) << run.wpm;
        EXPECT_NEAR(h.pitch, run.pitch, 0.5) << run.wpm;
        EXPECT_LT(latency, 2.0) << run.wpm;
        std::printf("keyer figures: %d wpm: span %+.5f %%, worst key-down interval %.5f %% (%.2f us), worst mark %.3f ms; "
                    "%d Hz measured %.3f Hz (%+.3f); last byte to first edge %.3f ms\n",
                    run.wpm, 100 * spanError, 100 * worstGap, worstGapUs, worstMarkMs, run.pitch, h.pitch, h.pitch - run.pitch,
                    latency);
    }
}

// The calibration as the window runs it, one tick a second, with Stop at
// moments all through a step: the level of the last message heard before Stop
// is the level the keyer keeps after a power cycle, the window shows it, and
// nothing more starts sounding after Stop.
TEST_F(KeyerFirmwareTest, calibrationStoresTheLevelHeardWhenTheUserStops)
{
    for (const int stopMs : {1200, 3300, 4200, 6900, 12600}) {
        boot({});
        const auto run = CalibrationRun::upTo(stopMs);
        const double start = keyer->nowMs();
        const std::size_t before = keyer->spiWrites().size();
        for (const auto& c : run.commands) {
            if (start + c.ms > keyer->nowMs())
                keyer->runFor(start + c.ms - keyer->nowMs());
            send(c.command, 0);
        }
        keyer->runFor(start + stopMs + 7000 - keyer->nowMs());
        const auto heard = transmissions(*keyer);
        int heardWiper = -1;
        int startedAfterStop = 0;
        for (std::size_t i = before; i < heard.size(); ++i) {
            ASSERT_FALSE(heard[i].marks.empty()) << stopMs;
            EXPECT_EQ(heard[i].text, "VVV") << stopMs;
            if (heard[i].marks.front().downMs < start + stopMs)
                heardWiper = heard[i].wiper;
            else
                ++startedAfterStop;
        }
        boot(keyer->eeprom());
        const int top = storedTop();
        EXPECT_EQ(top, run.lastLevelSent()) << stopMs;
        EXPECT_EQ(run.shownLevel, top) << stopMs;
        if (heardWiper >= 0) {
            EXPECT_EQ(heardWiper, top) << stopMs;
        }
        EXPECT_EQ(startedAfterStop, 0) << stopMs;
    }
}

// One sounding and four waiting: a sixth and seventh transmission are dropped
// and the keyer says so, without holding up the line.
TEST_F(KeyerFirmwareTest, aFullQueueDropsWhatDoesNotFitAndSaysSo)
{
    std::string burst;
    for (const char* text : {"EI", "IE", "TM", "MT", "AN", "NA", "TT"})
        burst += messageCommand(text, "600", "40", 100);
    send(burst, 0);
    send(maximumLevelCommand(180), 0);
    send(messageCommand("TEST", "600", "40", 255), 0);
    listen();
    // The level command dropped what waited; the message after it sounds at the new top.
    const auto heard = transmissions(*keyer);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().text, "EI");
    EXPECT_EQ(heard.back().text, "TEST");
    EXPECT_EQ(heard.back().wiper, 180);
    EXPECT_NE(keyer->sentBack().find("ERROR: queue full, transmission dropped\r\n"), std::string::npos);

    boot({});
    send(burst, 0);
    listen();
    EXPECT_EQ(textsOf(transmissions(*keyer)), (std::vector<std::string>{"EI", "IE", "TM", "MT", "AN"}));
}

// Commands back to back at the full line rate while the queue is full and the
// keyer answers each with an error line: no byte is lost, so no two commands
// are spliced into one, and the level stored is the one sent last.
TEST_F(KeyerFirmwareTest, aBurstAtLineRateWithAFullQueueSplicesNoCommand)
{
    std::string burst;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 9; ++i)
            burst += messageCommand(std::string(1 + (i + round) % 4, 'E') + "T", "600", "40", 100);
        burst += maximumLevelCommand(200 + round);
        burst += minimumLevelCommand(10 + round);
    }
    send(burst, 0);
    listen();
    for (const auto& h : transmissions(*keyer)) {
        EXPECT_EQ(h.text.back(), 'T') << h.text;
        EXPECT_LE(h.text.size(), 5u) << h.text;
    }
    keyer->runFor(6000);
    boot(keyer->eeprom());
    send(messageCommand("EE", "600", "40", 255), 0);
    send(messageCommand("EE", "600", "40", 0), 0);
    listen();
    const auto heard = transmissions(*keyer);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].wiper, 203);
    EXPECT_EQ(heard[1].wiper, 13);
}

// The EEPROM is written once the level commands stop, not on each; a power
// loss at any moment of that write leaves the range before it or the range
// after it, never the loud default of an empty EEPROM.
TEST_F(KeyerFirmwareTest, storedLevelsAreWrittenOnceTheCommandsStopAndSurviveATornWrite)
{
    send(maximumLevelCommand(150), 0);
    keyer->runFor(6000);
    const auto first = keyer->eeprom();
    for (int level : {60, 40, 20}) {
        send(maximumLevelCommand(level), 0);
        keyer->runFor(1000);
        EXPECT_EQ(keyer->eeprom(), first) << "written on the level command " << level;
    }
    // The write comes some seconds after the last command: take the EEPROM as it
    // is every tenth of a millisecond through it, as a power loss would.
    keyer->runFor(3500);
    std::vector<std::vector<std::uint8_t>> moments{keyer->eeprom()};
    for (int i = 0; i < 20000; ++i) {
        keyer->runFor(0.1);
        auto now = keyer->eeprom();
        if (now != moments.back())
            moments.push_back(std::move(now));
    }
    ASSERT_GE(moments.size(), 3u) << "the range was not written byte by byte";
    const auto last = moments.back();
    for (const auto& eeprom : moments) {
        boot(eeprom);
        const int top = storedTop();
        EXPECT_TRUE(top == 150 || top == 20) << "a power loss part way left top " << top;
    }
    boot(last);
    EXPECT_EQ(storedTop(), 20);
}

// The keying tick's interrupt only compares and toggles; the timing and the
// search through a text happen in the main loop, also for a long stretch of
// characters without a code.
TEST_F(KeyerFirmwareTest, theKeyingTickInterruptTakesASmallPartOfATick)
{
    // Longer than the program's composer lets a message be, so written whole here.
    send("<M,E" + std::string(105, '#') + "E,600,40,100,>", 0);
    send(messageCommand("PARIS CQ TEST 5NN", "1000", "40", 100), 0);
    listen();
    EXPECT_EQ(textsOf(transmissions(*keyer)), (std::vector<std::string>{"EE", "PARIS CQ TEST 5NN"}));
    const double tickCycles = SimulatedKeyer::clockHz / 4000;
    const auto longest = keyer->longestTickInterrupt();
    std::printf("keyer figures: keying tick interrupt at most %llu cycles (%.1f us, %.1f %% of a tick)\n",
                static_cast<unsigned long long>(longest), longest / 16.0, 100.0 * longest / tickCycles);
    EXPECT_LT(longest, tickCycles / 10);
}

// With one tone the pileup takes turns: each call after the one before it, after
// its own pause; the silence command drops the calls not yet begun.
TEST_F(KeyerFirmwareTest, pileupCallersSoundOneAfterAnotherUntilTheyFallSilent)
{
    send(messageCommand("CQ", "600", "25", 127), 0);
    send("<P,1,K1ABC,BOB,12,500,25,200,>", 0);
    send("<P,2,W2XYZ,ANN,7,700,30,150,>", 0);
    send("<P,3,G3AAA,TOM,99,800,22,100,>", 0);
    send("<K,1,100,1,>", 0);
    send("<K,2,300,2,>", 0);
    send("<K,3,200,1,>", 5500);   // W2XYZ is under way by now
    send("<Q,>", 0);
    listen();

    const auto heard = transmissions(*keyer);
    EXPECT_EQ(textsOf(heard), (std::vector<std::string>{"CQ", "K1ABC", "W2XYZ W2XYZ"}));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_NEAR(heard[1].pitch, 500, 0.5);
    EXPECT_NEAR(heard[2].pitch, 700, 0.5);
    EXPECT_EQ(heard[2].wiper, 150);
    const double pause = heard[2].marks.front().downMs - heard[1].marks.back().upMs;
    EXPECT_NEAR(pause, 300.0, 1.5);
}

} // namespace
} // namespace zpt::test
