/*
 * Checks ParseStartOptions on argument lists. Each wrong list must set error to exactly the
 * argument the parser reports, and a correct list must set each flag and value. The error chosen
 * follows a fixed order among kinds of mistakes rather than plain position. Repeated values keep
 * the last one, and a help request is still flagged beside an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Application.h"

namespace {

StartOptions Parse(std::vector<std::string> args) {
    // The parser receives a program name first, as argv[0] always is.
    args.insert(args.begin(), "kbdconf");
    std::vector<char*> argv;
    // The char pointers point into args, which lives until ParseStartOptions returns.
    for (std::string& a : args) argv.push_back(a.data());
    return ParseStartOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(StartOptions, ValuesFlagsAndTheArgumentNamedInAnError) {
    const struct {
        std::vector<std::string> args;
        const char* error;  // "" for none
    } errors[] = {
        {{}, ""},
        {{"--lang=xx"}, "--lang=xx"},
        {{"--led-mode=10"}, "--led-mode=10"},
        {{"--led-mode=abc"}, "--led-mode=abc"},
        {{"--led-mode="}, "--led-mode="},
        // A bad LED mode before an unknown argument, an unknown argument before a bad language.
        {{"--bogus", "--led-mode=12"}, "--led-mode=12"},
        {{"--lang=xx", "--bogus"}, "--bogus"},
        {{"stray", "--other"}, "stray"},
        // Values only after '='; single-dash words are not options; flags take no value.
        {{"--lang", "cn"}, "--lang"},
        {{"--screenshot", "--demo"}, "--screenshot"},
        {{"-help"}, "-help"},
        {{"-hx"}, "-hx"},
        {{"--h"}, "--h"},
        {{"--demo=1"}, "--demo=1"},
        {{"--"}, "--"},
    };
    for (const auto& c : errors) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(Parse(c.args).error.toStdString(), c.error) << joined;
    }

    const StartOptions all =
        Parse({"--demo", "--lang=cn", "--led-mode=3", "--screenshot=/tmp/a=b.png", "--verbose",
               "--udev-rule", "--version", "--exit-after-first-paint"});
    EXPECT_TRUE(all.error.isEmpty()) << all.error.toStdString();
    EXPECT_TRUE(all.demo && all.verbose && all.udevRule && all.version && all.exitAfterFirstPaint);
    EXPECT_FALSE(all.help);
    EXPECT_EQ(all.language, "cn");
    EXPECT_EQ(all.ledMode, 3);
    // Only the first '=' splits option from value, so the path keeps its second '='.
    EXPECT_EQ(all.screenshot, "/tmp/a=b.png");

    const StartOptions none = Parse({});
    EXPECT_FALSE(none.demo || none.verbose || none.udevRule || none.version || none.help);
    // -1 when no LED mode was given.
    EXPECT_EQ(none.ledMode, -1);
    EXPECT_TRUE(none.language.isEmpty() && none.screenshot.isEmpty());

    // The last of a repeated value counts; help is asked for beside a mistake too (it wins).
    EXPECT_EQ(Parse({"--lang=cn", "--lang=en"}).language, "en");
    // A bad value is reported even when a later valid one follows it.
    EXPECT_EQ(Parse({"--led-mode=12", "--led-mode=3"}).error, "--led-mode=12");
    for (const char* help : {"-h", "--help"}) {
        const StartOptions o = Parse({"--bogus", help});
        EXPECT_TRUE(o.help) << help;
        EXPECT_EQ(o.error, "--bogus") << help;
    }
}

}  // namespace
