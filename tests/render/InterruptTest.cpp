// The program stopped from outside, as a user or a full disk would stop it: no truncated
// WAV may ever stand under the final name.
#include "RenderFixture.h"
#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
class Interrupted : public Render
{
protected:
    void SetUp() override
    {
        Render::SetUp();
        juce::WavAudioFormat wav;
        writeAudio (dir.getChildFile ("long.wav"), testAudio (2, 48000 * 90, 48000), 48000, wav, 16);
    }

    pid_t start (const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        // The summary is not what these tests look at.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        EXPECT_EQ (posix_spawn (&pid, argv[0], &quiet, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy (&quiet);
        return pid;
    }

    int partFiles() const { return dir.getChildFile ("out").getNumberOfChildFiles (juce::File::findFiles, "*.part"); }

    // Waits until the render has begun writing (its temporary file exists).
    bool writing() const
    {
        for (int i = 0; i < 2000; ++i)
        {
            if (partFiles() > 0)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return false;
    }

    static int exitStatus (pid_t pid, int* signal = nullptr)
    {
        int status = 0;
        waitpid (pid, &status, 0);
        if (signal != nullptr)
            *signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
};
} // namespace

TEST_F (Interrupted, CtrlCLeavesNeitherTheFinalFileNorItsTemporary)
{
    const pid_t pid = start ({ VESK_RENDER_PROGRAM, "--quiet", "--out-dir", path ("out"), path ("long.wav") });
    ASSERT_TRUE (writing());
    kill (pid, SIGINT);
    EXPECT_EQ (exitStatus (pid), 130);
    EXPECT_FALSE (dir.getChildFile ("out/long.wav").exists());
    EXPECT_EQ (partFiles(), 0);
}

TEST_F (Interrupted, AKilledRenderLeavesNoFileUnderTheFinalName)
{
    const pid_t pid = start ({ VESK_RENDER_PROGRAM, "--quiet", "--out-dir", path ("out"), path ("long.wav") });
    ASSERT_TRUE (writing());
    kill (pid, SIGKILL);
    int signal = 0;
    exitStatus (pid, &signal);
    EXPECT_EQ (signal, SIGKILL);
    EXPECT_FALSE (dir.getChildFile ("out/long.wav").exists());
}

// A file-size limit makes writes fail as a full disk does: a clear error, nothing left.
TEST_F (Interrupted, AFullDiskIsAClearErrorAndLeavesNothing)
{
    const std::string command = "trap '' XFSZ; ulimit -f 1000; exec \"$0\" --quiet --out-dir \"$1\" \"$2\" 2> \"$3\"";
    const pid_t pid = start ({ "/bin/bash", "-c", command, VESK_RENDER_PROGRAM, path ("out"), path ("long.wav"), path ("err.txt") });
    EXPECT_EQ (exitStatus (pid), 1);
    const auto err = dir.getChildFile ("err.txt").loadFileAsString();
    EXPECT_TRUE (err.contains ("long.wav: writing long.wav failed: ") && err.contains ("is the disk full?")) << err;
    EXPECT_FALSE (dir.getChildFile ("out/long.wav").exists());
    EXPECT_EQ (partFiles(), 0);
}
#endif
