// The executable: options, play scripts and exit codes, run as a player or CI would run it.
#include "app/Options.h"
#include "app/PlayScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// What one run left behind: its exit code, or -1 if it did not exit by itself (a signal ended it),
// and its standard output and error mixed in one string.
struct GameRun {
    int code;
    std::string output;
};

// The game run headless at a fixed frame time of 0.02 s, or in real time as a phone runs it.
GameRun Game(const std::string& args, const std::string& script = "", bool realTime = false)
{
    static int runs = 0;
    // The process id keeps test processes running side by side apart, and the counter keeps the
    // calls within one process apart, so no run finds the preferences another has saved.
    auto dir = std::filesystem::temp_directory_path() /
               ("mf-app-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(dir);
    // The prefix and the binary are string literals joined at compile time. Without --dt the game
    // keeps real time; the seed is fixed in both modes.
    std::string cmd = std::string(MF_RUN_PREFIX MF_GAME_BINARY) + " --headless" + (realTime ? "" : " --dt 0.02") +
                      " --seed 1 --prefs " + (dir / "p.sqlite").string();
    // An empty script leaves --script out altogether, which lets a case name a script path of its
    // own in args.
    if (!script.empty()) {
        // The temporary stream closes at the end of this statement, so the script is completely
        // written before the game starts to read it.
        std::ofstream(dir / "play.txt") << script;
        cmd += " --script " + (dir / "play.txt").string();
    }
    // The arguments come last and go through the shell as written: quotes work, as in --lang 'r
    // u', and a case can name --prefs again after the default one. The redirection brings error
    // messages into the same pipe as the normal output.
    cmd += " " + args + " 2>&1";
    GameRun r{0, ""};
    FILE* p = popen(cmd.c_str(), "r");
    // The output is read to its end before pclose waits for the game; a game with more to say than
    // the pipe holds would otherwise block on writing and never exit.
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = pclose(p);
    // pclose gives a wait status, not an exit code. WEXITSTATUS has a meaning only for a process
    // that exited normally, so a crash becomes -1, a code that no case expects.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove_all(dir);
    return r;
}
std::filesystem::path DamagedRoot()
{
    // The path depends on the process alone, so every call gives the same folder and one
    // remove_all on it clears all that Damaged has written.
    return std::filesystem::temp_directory_path() / ("mf-damaged-" + std::to_string(::getpid()));
}

// An asset folder holding one damaged file, searched before the game's own folders.
std::string Damaged(const std::string& relative, const std::string& text)
{
    static int n = 0;
    auto dir = DamagedRoot() / std::to_string(++n);
    // The file may lie in a subfolder, as scenes/Boot.json does, and an ofstream does not create
    // folders.
    std::filesystem::create_directories((dir / relative).parent_path());
    std::ofstream(dir / relative) << text;
    // The caller gets the asset folder, not the file in it, since that is what --assets takes.
    return dir.string();
}
}  // namespace

TEST(Options, BadOptionsAreRefusedWithAMessage)
{
    struct Case {
        // The first entry takes the place of the program name, as in a real argv; the options
        // start at the second.
        std::vector<const char*> argv;
        // Only a part of the expected message, looked up inside the whole one. The last two cases
        // give --prefs and --log in either order, and the second spells the path through
        // /tmp/../tmp, so comparing the two texts alone would not catch it.
        const char* message;
    } cases[] = {
        {{"x", "--frames"}, "--frames needs a value"},
        {{"x", "--frames", "ten"}, "whole number"},
        {{"x", "--dt", "0"}, "above 0"},
        {{"x", "--dt", "nan"}, "above 0"},
        {{"x", "--seed", "-1"}, "whole number"},
        {{"x", "--weather", "-1"}, "0 or more"},
        {{"x", "--weather", "rain"}, "0 or more"},
        {{"x", "--fly"}, "unknown option \"--fly\""},
        {{"x", "--ads-first", "empty"}, "--ads-first takes fill, fail-load, fail-show or skip, not \"empty\""},
        {{"x", "--ads-second"}, "--ads-second needs a value"},
        {{"x", "--ads-delay", "-1"}, "--ads-delay takes a scale from 0 to 10"},
        {{"x", "--prefs", ""}, "--prefs takes a file path, not an empty one"},
        {{"x", "--prefs", "/tmp/mf-same.sqlite", "--log", "/tmp/mf-same.sqlite"},
         "--prefs and --log name the same file"},
        {{"x", "--log", "/tmp/mf-same.sqlite", "--prefs", "/tmp/../tmp/mf-same.sqlite"},
         "--prefs and --log name the same file"},
    };
    for (auto& c : cases) {
        // Fresh options and a fresh message for each case, so that nothing left by an earlier
        // refusal can make a later one pass.
        Options o;
        std::string err;
        EXPECT_FALSE(ParseOptions(int(c.argv.size()), const_cast<char**>(c.argv.data()), o, err)) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    Options o;
    std::string err;
    const char* good[] = {"x",       "--headless", "--frames",  "5", "--dt",        "0.02", "--lang",      "ru",
                          "--scene", "Empty",      "--weather", "3", "--ads-first", "skip", "--ads-delay", "0.5"};
    // The count is written by hand: the program name, --headless and seven options with a value
    // each make 2 + 14 = 16. It has to follow when the list above changes.
    ASSERT_TRUE(ParseOptions(16, const_cast<char**>(good), o, err)) << err;
    EXPECT_EQ(*o.weather, 3);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 5);
    // An exact comparison, which holds when the text 0.02 is read as the same nearest double that
    // the compiler picks for the literal.
    EXPECT_EQ(*o.dt, 0.02);
    EXPECT_EQ(o.lang, "ru");
    EXPECT_EQ(o.ads.first, AdFill::Skip);
    EXPECT_EQ(o.ads.second, AdFill::Fill) << "a network not named fills";
    EXPECT_EQ(o.ads.delayScale, 0.5);
}

TEST(PlayScriptParse, FaultsNameTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"wait 1\nfly away\n", "play:2: unknown command \"fly\""},
        {"wait\n", "play:1: wait takes 1 argument"},
        {"# note\n\nwait soon\n", "play:3: wait takes a number of seconds"},
        {"axis Horizontal left\n", "axis takes a name and a number"},
        {"accel 0 0\n", "accel takes 3 arguments"},
        {"expect-pref CMusic five\n", "expect-pref takes a key and a whole number"},
        {"quit now\n", "play:1: quit takes 0 arguments"},
        // numbers are plain decimals, and the refusal names the file and the line
        {"wait 1\nwait 0x10\n", "play:2: wait takes a number of seconds such as 0.5, in plain decimals, not \"0x10\""},
        {"wait 1e3\n", "play:1: wait takes a number of seconds"},
        {"wait inf\n", "play:1: wait takes a number of seconds"},
        {"wait nan\n", "play:1: wait takes a number of seconds"},
        {"wait -1\n", "play:1: wait takes a number of seconds"},
        {"wait 1.\n", "play:1: wait takes a number of seconds"},
        {"wait .5\n", "play:1: wait takes a number of seconds"},
        {"wait 1,5\n", "play:1: wait takes a number of seconds"},
        {"axis Horizontal 1e0\n", "play:1: axis takes a name and a number"},
        {"axis Horizontal --1\n", "play:1: axis takes a name and a number"},
        {"accel 0 -1 0.5x\n",
         "play:1: accel takes three numbers such as 0 -1 0.5, in plain decimals, not \"0 -1 0.5x\""},
        {"expect-pref CMusic 0x10\n", "play:1: expect-pref takes a key and a whole number"},
        {"expect-pref CMusic 2147483648\n", "play:1: expect-pref takes a key and a whole number"},
        {"expect-pref CMusic 5.0\n", "play:1: expect-pref takes a key and a whole number"},
        {"expect-pref CMusic +-5\n", "play:1: expect-pref takes a key and a whole number"},
        {"seek Mushroom\n", "play:1: seek takes 2 arguments"},
        {"seek Mushroom 0\n",
         "play:1: seek takes a name and a number of seconds above 0 such as 20, in plain decimals, not \"Mushroom 0\""},
        {"seek Mushroom -5\n", "play:1: seek takes a name and a number of seconds above 0"},
        {"seek Mushroom 1e2\n", "play:1: seek takes a name and a number of seconds above 0"},
        {"goto 960 1000\n", "play:1: goto takes 3 arguments"},
        {"goto 960 north 30\n", "play:1: goto takes a point x z and a number of seconds above 0"},
        {"goto 960 1000 0.0\n", "play:1: goto takes a point x z and a number of seconds above 0"},
        {"goto 0x3c0 1000 30\n", "play:1: goto takes a point x z and a number of seconds above 0"},
    };
    for (auto& c : cases) {
        PlayScript s;
        std::string err;
        // "play" is the name the messages put before the line number; no file of that name is
        // opened, as the text is passed in directly.
        EXPECT_FALSE(PlayScript::Parse("play", c.text, s, err)) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    PlayScript s;
    std::string err;
    // The accepted counterparts of the faults above: a note after a command, an expect-log text
    // with spaces in it, a sign before a number, and a fraction written with digits on both sides
    // of the point.
    EXPECT_TRUE(PlayScript::Parse("play",
                                  "wait 0.5  # half a second\nexpect-log Scene Streamer: Loading x\nseek Mushroom 20\n"
                                  "goto -960.5 +1000 0.5\nquit\n",
                                  s, err))
        << err;
}

TEST(PlayScriptRun, NumbersReachTheActionsAsWritten)
{
    PlayScript s;
    std::string err;
    ASSERT_TRUE(PlayScript::Parse("play", "axis Horizontal -0.25\naccel +0.5 -1 2\nexpect-pref CMusic -7\n", s, err))
        << err;
    float axis = 0, x = 0, y = 0, z = 0;
    int pref = 0;
    // Only the actions that these three lines call are set.
    ScriptActions a;
    a.axis = [&](const std::string&, float v) {
        axis = v;
        return true;
    };
    a.accel = [&](float ax, float ay, float az) { x = ax, y = ay, z = az; };
    // The comma expression stores the value and then answers true, so the expectation passes
    // whatever number arrives and the check below shows which one did.
    a.prefHolds = [&](const std::string&, int v) { return (pref = v), true; };
    // None of the three lines takes time, so a single Advance runs them all and reports the end.
    EXPECT_EQ(s.Advance(a, 0.02), PlayScript::Status::Finished) << s.Message();
    // The numbers in this script are exact in binary, so the floats can be compared without a
    // tolerance.
    EXPECT_EQ(axis, -0.25f);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, -1.0f);
    EXPECT_EQ(z, 2.0f);
    EXPECT_EQ(pref, -7);
}

TEST(PlayScriptRun, WaitRunsFramesForItsTime)
{
    PlayScript s;
    std::string err;
    ASSERT_TRUE(PlayScript::Parse("play", "wait 1\nquit\n", s, err));
    // No action is set, as wait and quit call none.
    ScriptActions a;
    int frames = 0;
    while (s.Advance(a, 0.02) == PlayScript::Status::Running) ++frames;
    // Only the calls that return Running are counted: 1 s at 0.02 s a frame makes 50, and the call
    // after them reaches quit.
    EXPECT_EQ(frames, 50);
}

TEST(PlayScriptRun, SteeringLinesRunEachFrameUntilArrivalOrTheirGameTimeIsUp)
{
    PlayScript s;
    std::string err;
    ASSERT_TRUE(PlayScript::Parse("play", "goto -960.5 +1000 1\nseek Shroom 0.5\nquit\n", s, err)) << err;
    // Game time is kept by the test, apart from the 0.02 s handed to Advance, to show that the
    // limits of goto and seek follow this clock and not the frame time.
    double now = 0;
    int walked = 0, sought = 0, stops = 0;
    float x = 0, z = 0;
    ScriptActions a;
    a.gameTime = [&] { return now; };
    a.stopSteering = [&] { ++stops; };
    // Says Going nine times and Arrived on the tenth call. By then 0.09 s of game time has passed,
    // well within the 1 s allowed.
    a.goTo = [&](float gx, float gz) {
        x = gx, z = gz;
        return SteerStep{++walked < 10 ? SteerStep::Going : SteerStep::Arrived, 2, ""};
    };
    // Never arrives, so the line must end by its time limit. The distance and the note given here
    // come back in the failure message.
    a.seek = [&](const std::string&) {
        return ++sought, SteerStep{SteerStep::Going, 3.3f, "nearest match \"Shroom 1\""};
    };
    PlayScript::Status status;
    int frames = 0;
    while ((status = s.Advance(a, 0.02)) == PlayScript::Status::Running) {
        ++frames;
        now += 0.01;  // game time runs at half speed
    }
    EXPECT_EQ(status, PlayScript::Status::Failed);
    EXPECT_EQ(x, -960.5f);
    EXPECT_EQ(z, 1000.0f);
    // The tenth step arrives, and the same Advance goes straight on to the first seek step.
    EXPECT_EQ(walked, 10);
    EXPECT_EQ(sought, 51);  // 0.5 s of game time: the first frame and 50 more
    // Nine frames of goto and 50 of seek return Running. The arriving step adds none, as its frame
    // is already the first of the seek, and the 51st seek step returns Failed, which ends the
    // loop.
    EXPECT_EQ(frames, 9 + 50);
    // Steering is stopped once for each line, on arrival as well as on running out of time.
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(s.Message(),
              "play:2: seek Shroom: not reached in 0.5 s of game time, 3.3 m away (nearest match \"Shroom 1\")");
    EXPECT_EQ(s.ExitCode(), 3);
}

// Plays each case in a game process of its own. The codes fall into groups: 0 for a run that went
// to its end, 2 for options, scripts or assets the game refuses, 3 for a script step that failed,
// and 4 for a screenshot, save or log that could not be written.
TEST(Executable, ExitCodes)
{
    struct Case {
        const char* what;
        // A script given here is stored as play.txt, which is why the messages begin with that
        // name.
        std::string args, script;
        int code;
        // A part of the output to look for. Byte positions count from 1. In the damaged
        // build.json, {"scenes": [ takes 12 bytes, so the number starts at 13. In the deeply
        // nested Boot.json the outer brace is level 1 and the first square bracket, at byte 13, is
        // level 2; level 64 is then at byte 75, and the bracket at byte 76 is the first one too
        // deep.
        const char* output;
    } cases[] = {
        {"frames run out", "--frames 5", "", 0, ""},
        {"help", "--help", "", 0, "--headless"},
        {"bad option", "--frames x", "", 2, "--frames takes a whole number"},
        {"unknown scene", "--scene Atlantis", "", 2, "no scene named \"Atlantis\""},
        {"script quits", "", "expect-scene Boot\nwait 0.2\nquit\n", 0, ""},
        {"boot reaches the menu", "",
         "wait 1.5\nexpect-scene MainMenuScene\nclick btnSettings\nwait 0.5\nclick BtnMR\nwait 0.1\nclick "
         "btnBack\nwait 1\nexpect-pref CMusic 6\nquit\n",
         0, ""},
        {"click a missing button", "", "wait 1.5\nclick btnNowhere\n", 3, "no button called"},
        {"expectation fails", "", "wait 0.1\nexpect-scene WorldFull\n", 3,
         "play.txt:2: expected the scene \"WorldFull\""},
        {"health with no player", "", "wait 0.1\nexpect-health 100\n", 3,
         "play.txt:2: expected the player's health to be 100, but there is no player"},
        // Standing at the start, the player is bitten within the minute; a health that does not fall fails.
        {"wait for a bite", "", "wait 1\nclick btnPlay\nwait 3\nwait-health 100 60\nquit\n", 0, ""},
        {"a bite that does not come", "", "wait 1\nclick btnPlay\nwait 3\nwait-health 100 0.5\n", 3,
         "play.txt:4: wait-health 100: the player's health was still 100.0 after 0.5 s"},
        {"no such active object", "", "wait 0.1\nexpect-active labelNoAd\n", 3,
         "play.txt:2: expected an active object called \"labelNoAd\""},
        {"pref missing", "", "expect-pref CMusic 5\n", 3, "expected the preference \"CMusic\" to hold 5"},
        {"seek with no player", "", "wait 0.1\nseek Mushroom 5\n", 3,
         "play.txt:2: seek Mushroom: no player to steer (no first-person controller in the loaded scenes)"},
        {"a walk in the world", "", "wait 1\nclick btnPlay\nwait 3\ngoto 1000 1030 60\nquit\n", 0, ""},
        // The game's loop end to end: walk up to a porcini, take it with the button, walk back into
        // the first save point; the kind is recorded at the take, the count at the save.
        {"pick a mushroom and save it", "",
         "wait 1\nclick btnPlay\nwait 3\nseek Bilyak 120\ndown btnTake\nwait 0.1\nup btnTake\n"
         "wait 1\nexpect-pref m0 1\ngoto 960 1000 120\nwait 0.5\n"
         "expect-pref playerMushrooms 1\nexpect-pref playerSPoint 0\nquit\n",
         0, ""},
        // A button on screen but dead takes the press and nothing happens (no mushroom is in reach
        // at the start); one hidden behind a panel is an error, and takes nothing behind the map.
        {"down and up on the dead take button", "",
         "wait 1\nclick btnPlay\nwait 3\ndown btnTake\nwait 0.1\nup btnTake\nexpect-running\nquit\n", 0, ""},
        {"the take button hidden behind the map", "",
         "wait 1\nclick btnPlay\nwait 3\nseek Bilyak 120\nclick btnMap\nwait 0.5\ndown btnTake\n", 3,
         "play.txt:7: down btnTake: it is hidden"},
        // A mushroom set just ahead, once the view has turned, is walked up to and taken.
        {"look round, set a porcini ahead and take it", "",
         "wait 1\nclick btnPlay\nwait 3\ngoto 960 1008 30\nlook 960 1030 10\nplace Bilyak 2.5 0\nseek Bilyak 3\ndown "
         "btnTake\nwait 0.1\n"
         "up btnTake\nwait 1\nexpect-pref m0 1\nquit\n",
         0, ""},
        {"face what is not there", "", "wait 1\nclick btnPlay\nwait 3\nface Unicorn 5\n", 3,
         "play.txt:4: face Unicorn: no active object whose name begins with \"Unicorn\""},
        {"set a mushroom with no such name", "",
         "wait 1\nclick btnPlay\nwait 3\nplace Grib zontic 2 3 -1\nplace Bolete 3 0\n", 3,
         "play.txt:5: place Bolete: no mushroom of that name"},
        {"a walk ends when the player dies", "", "wait 1\nclick btnPlay\nwait 3\nwait 70\ngoto 1000 1030 60\n", 3,
         "play.txt:5: goto 1000 1030: the player is dead (the game is over)"},
        {"a walk that runs out of time", "", "wait 1\nclick btnPlay\nwait 3\ngoto 1000 1030 1\n", 3,
         "play.txt:4: goto 1000 1030: not reached in 1 s of game time, "},
        {"unreadable script", "--script /nonexistent/play.txt", "", 2, "cannot read the play script"},
        {"unknown axis", "", "wait 0.1\naxis Sideways 1\nquit\n", 2,
         "play.txt:2: axis: no axis or steering wheel called \"Sideways\""},
        {"a known axis", "", "wait 0.1\naxis Horizontal 1\naxis MouseX 0\nquit\n", 0, ""},
        {"bad script", "", "jump\n", 2, "play.txt:1: unknown command"},
        {"bad language", "--lang 'r u'", "", 2, "--lang takes a language code"},
        {"tilt and quit", "--lang uk", "accel 0.5 0 -1\nwait 0.1\nquit\n", 0, ""},
        {"a language without a start", "--frames 3 --lang de", "", 0,
         "--lang de: the game does not start in this language; a first start picks English"},
        {"script is a folder", "--script /tmp", "", 2, "--script takes a file, and /tmp is a folder"},
        {"missing asset folder", "--assets /nonexistent/assets", "", 2, "does not exist: /nonexistent/assets"},
        {"asset folder is a file", "--assets /dev/null", "", 2, "--assets takes a folder, and /dev/null is not one"},
        // The assets packed as the phone's package holds them, and nothing read beside it.
        {"a walk from the package", "--package " MF_BINARY_DIR "/package/assets.zip",
         "wait 1\nclick btnPlay\nwait 3\nexpect-scene WorldFull\ngoto 1000 1030 60\nquit\n", 0, ""},
        {"missing package", "--package /nonexistent/game.apk", "", 2, "--package names no file: /nonexistent/game.apk"},
        {"package without the game", "--package " MF_SOURCE_DIR "/assets/build.json", "", 2,
         "is no archive with the game's assets/build.json in it"},
        // a full disk
        {"screenshot at the end", "--frames 3 --screenshot /dev/full", "", 4, "screenshot: cannot write /dev/full"},
        {"screenshot from the script", "", "wait 0.1\nscreenshot /dev/full\nquit\n", 4,
         "play.txt:2: screenshot: cannot write /dev/full"},
        {"a save into a store that could not be opened", "--prefs /tmp",
         "wait 1\nclick btnPlay\nwait 3\ngoto 960 1000 120\nexpect-active labelNotSaved\nquit\n", 4,
         "progress or settings of this run could not be saved"},
        {"log file", "--frames 3 --log /dev/full --prefs /tmp", "", 4,  // a folder as the store logs an error
         "log: cannot write to /dev/full (No space left on device)"},
        {"damaged build.json", "--assets " + Damaged("build.json", R"({"scenes": [1e400]})"), "", 2,
         "build.json: byte 13: the number 1e400 is too large"},
        {"build.json without scenes", "--assets " + Damaged("build.json", R"({"scenes": []})"), "", 2,
         "build.json: scenes: expected at least one scene name"},
        {"damaged start scene", "--assets " + Damaged("scenes/Boot.json", "{\"objects\": " + std::string(100000, '[')),
         "", 2, "Boot.json: byte 76: nested deeper than 64 levels"},
        {"start scene with a huge layer",
         "--assets " + Damaged("scenes/Boot.json", R"({"objects": [{"layer": 2147483648}]})"), "", 2,
         "Boot.json: objects[0].layer: 2147483648 is outside 0..31"},
    };
    for (auto& c : cases) {
        // The damaged folders already exist here, as the calls to Damaged ran while the table was
        // built.
        GameRun r = Game(c.args, c.script);
        // EXPECT rather than ASSERT, so that one failing case neither hides the later ones nor
        // skips the clean-up after the loop.
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.what << "\n" << r.output;
    }
    std::filesystem::remove_all(DamagedRoot());
}

// Game over and the rewarded continue, played through: standing still until the wolves have
// killed the player (seed 1: within 70 s), then the resurrect button. One test per case, so that
// the two runs go side by side.
struct ContinueCase {
    // A sentence for people, shown when the case fails; the test's own name comes from the
    // function given at the instantiation.
    const char* what;
    std::string args, script;
};

// GoogleTest finds this by the argument's type and prints the sentence instead of the bytes of the
// struct. It has to stay in the same namespace as ContinueCase to be found.
void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.what; }

class RewardedContinue : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(RewardedContinue, PlaysThrough)
{
    // Runs at the fixed frame time, so the waits in the scripts are game frames and not real
    // seconds.
    GameRun r = Game(GetParam().args, GetParam().script);
    // Only the last 2000 characters are shown. The sizes are unsigned: for an output of 1500,
    // subtracting 2000 would wrap to a huge start, and substr would throw, so a short output is
    // shown from 0.
    EXPECT_EQ(r.code, 0) << GetParam().what << "\n"
                         << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0);
}

// The shared opening of the cases that need nothing but a dead player. The case without an ad
// writes its own, because it has to pick a mushroom before the wait.
const std::string kDie = "wait 1\nclick btnPlay\nwait 3\nwait 70\nexpect-log GameOver\nexpect-health 0\n";
// The waits between the resurrect button and the ad's close button agree: 0.5 + 3.2 s in the first
// case, 3.7 s in the last. Closing has to come after the reward's countdown, so a longer countdown
// means changing both.
INSTANTIATE_TEST_SUITE_P(
    Executable, RewardedContinue,
    ::testing::Values(
        // the ad comes up, the reward waits for its countdown, closing it gives the game back
        ContinueCase{"an ad watched to the end", "",
                     kDie +
                         "click btnResurrect\nwait 0.5\nexpect-active btnAdClose\nexpect-health 0\nwait 3.2\n"
                         "click btnAdClose\nwait 1\nexpect-health 100\nexpect-running\nwait 2\nexpect-running\nquit\n"},
        // neither network has an ad: the panel says so each time, the game stays over, and the
        // panel's menu button leads out, through the warning since a porcini picked is unsaved
        ContinueCase{"no network has an ad", "--ads-first fail-load --ads-second fail-load",
                     "wait 1\nclick btnPlay\nwait 3\nseek Bilyak 120\ndown btnTake\nwait 0.1\nup btnTake\n"
                     "wait 70\nexpect-log GameOver\nexpect-health 0\n"
                     "click btnResurrect\nwait 0.5\nexpect-active labelNoAd\nwait 3\nclick btnResurrect\n"
                     "wait 0.5\nexpect-active labelNoAd\nexpect-health 0\nexpect-log the rewarded ad failed to load\n"
                     "click btnGOMenu\nwait 0.5\nexpect-active panelExit\nclick btnBackW\nwait 0.5\n"
                     "expect-active panelGO\nexpect-scene WorldFull\nclick btnGOMenu\nwait 0.5\nclick btnExitW\n"
                     "wait 2\nexpect-scene MainMenuScene\nquit\n"},
        // the second network's show fails: the panel says so, and the next press (the first
        // network's turn) shows an ad and continues
        ContinueCase{"the second network's show fails", "--ads-second fail-show",
                     kDie + "click btnResurrect\nwait 0.5\nexpect-active labelNoAd\nexpect-health 0\n"
                            "expect-log the rewarded ad Android_Rewarded failed to show\nwait 3\n"
                            "click btnResurrect\nwait 3.7\nclick btnAdClose\nwait 1\nexpect-health 100\n"
                            "expect-running\nquit\n"}),
    [](const ::testing::TestParamInfo<ContinueCase>& info) {
        // Test names may hold only letters, digits and underscores, so the sentences cannot serve.
        // The names go by position in the list above: reordering the cases means reordering these,
        // and a fourth case would need its own name, as it would get ShowFails a second time and
        // names must be unique.
        return std::string(info.index == 0 ? "Watched" : info.index == 1 ? "NoAd" : "ShowFails");
    });

// The whole loop, from the main menu through a pick of each kind, a save, a drive, a death and the
// rewarded continue to the gallery, the map and out, played by the committed script: once in real
// time, as a phone runs it (loads finish on the worker whenever they do), once at a fixed frame time.
class WholeLoop : public ::testing::TestWithParam<bool> {};

TEST_P(WholeLoop, PlaysThrough)
{
    std::ifstream in(MF_SOURCE_DIR "/tests/play/whole-loop.txt");
    // The extra brackets round the first iterator keep this from being read as the declaration of
    // a function.
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty text, and Game would then start without a
    // script and play none of the loop. Stopping here names the real cause.
    ASSERT_FALSE(script.empty());
    // The parameter is realTime: true leaves out --dt, false steps each frame by 0.02 s.
    GameRun r = Game("", script, GetParam());
    // The end of the output is where a failed step shows; the same guard as above keeps a short
    // output whole.
    EXPECT_EQ(r.code, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
}

// Bool gives false and true, one test for each way of keeping time.
INSTANTIATE_TEST_SUITE_P(Executable, WholeLoop, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "RealTime" : "FixedStep";
});
