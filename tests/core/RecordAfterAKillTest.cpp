// kbdctl killed between a slot's write and the read-back that confirms it: the keyboard may hold
// the new content, so the record must not go on describing the old one.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "KbdctlFixture.h"

namespace {

// The pauses of a remap write: the first 20 ms pause follows the write report itself.
class KillAfterTheWrite : public Pacer {
public:
    void Sleep(uint32_t ms) override {
        if (ms == 20) raise(SIGKILL);
    }
};

TEST_F(KbdctlTest, KilledBetweenAWriteAndItsConfirmationTheKeyShowsDetailsUnknown) {
    ASSERT_EQ(Run({"--demo", "assign", "q", "key", "w"}).status, 0);
    ASSERT_NE(Run({"--demo", "slots"}).out.find("-> W"), std::string::npos);

    const pid_t child = fork();
    if (child == 0) {
        KillAfterTheWrite pacer;
        env.pacer = &pacer;
        Run({"--demo", "assign", "q", "key", "e"});
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const KeyboardFirmware k = Keyboard();
    ASSERT_EQ(k.profile(0).remaps[0].owner, 0x14);
    ASSERT_EQ(k.profile(0).remaps[0].target, 0x08) << "the keyboard took the write of E";

    const KbdctlResult slots = Run({"--demo", "slots"});
    EXPECT_EQ(slots.out.find("-> W"), std::string::npos) << slots.out;
    EXPECT_NE(slots.out.find("details unknown"), std::string::npos) << slots.out;
    const KbdctlResult json = Run({"--demo", "--json", "slots"});
    EXPECT_NE(json.out.find(R"("type":"unknown","writing":true)"), std::string::npos) << json.out;

    // Written again, the key is described again.
    ASSERT_EQ(Run({"--demo", "assign", "q", "key", "e"}).status, 0);
    EXPECT_NE(Run({"--demo", "slots"}).out.find("-> E"), std::string::npos);
}

}  // namespace
