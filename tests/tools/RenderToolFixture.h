#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

/** Runs the built aurelith-render as a child process on files in a fresh folder. */
namespace RenderTool
{
    struct RunResult
    {
        int exitCode = -1;
        juce::String output;
    };

    inline RunResult run (const juce::StringArray& args, int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
    {
        juce::StringArray command { AURELITH_RENDER_PATH };
        command.addArray (args);

        juce::ChildProcess process;

        if (! process.start (command, streams))
            return {};

        RunResult result;
        result.output = process.readAllProcessOutput();

        if (process.waitForProcessToFinish (60000))
            result.exitCode = static_cast<int> (process.getExitCode());

        return result;
    }

    /** Starts the tool in the given folder with the default action for every signal it handles,
        whatever the test runner ignores or blocks. Its standard input is the given descriptor,
        or the runner's; its output and errors go to the other one, or else its output is
        dropped. Returns the child's process id, or -1. */
    inline pid_t start (const juce::StringArray& args, const juce::File& workingFolder, int inputFd = -1, int outputFd = -1)
    {
        std::vector<std::string> strings { AURELITH_RENDER_PATH };

        for (const auto& arg : args)
            strings.push_back (arg.toStdString());

        std::vector<char*> argv;

        for (auto& string : strings)
            argv.push_back (string.data());

        argv.push_back (nullptr);
        const auto folderPath = workingFolder.getFullPathName().toStdString();
        const auto devNull = "/dev/null";
        const auto pid = fork();

        if (pid == 0)
        {
            // Only async-signal-safe calls between fork and exec.
            for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
                signal (signalNumber, SIG_DFL);

            sigset_t none;
            sigemptyset (&none);
            sigprocmask (SIG_SETMASK, &none, nullptr);

            if (inputFd >= 0)
                dup2 (inputFd, STDIN_FILENO);

            if (outputFd >= 0)
            {
                dup2 (outputFd, STDOUT_FILENO);
                dup2 (outputFd, STDERR_FILENO);
            }
            else if (const auto fd = open (devNull, O_WRONLY); fd >= 0)
            {
                dup2 (fd, STDOUT_FILENO);
            }

            if (chdir (folderPath.c_str()) == 0)
                execv (argv[0], argv.data());

            _exit (127);
        }

        return pid;
    }

    /** Waits for a child started with start(); returns its wait status, or -1 when it did not
        end in time (it is then killed). */
    inline int waitFor (pid_t pid, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;

        while (waitpid (pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                kill (pid, SIGKILL);
                waitpid (pid, &status, 0);
                return -1;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return status;
    }

    /** Collects what a child started with start() writes to the pipe that the descriptor reads,
        and waits for it to end. */
    inline RunResult finish (pid_t pid, int outputFd)
    {
        std::string text;
        char buffer[4096];

        for (ssize_t numRead; (numRead = read (outputFd, buffer, sizeof (buffer))) > 0;)
            text.append (buffer, static_cast<size_t> (numRead));

        close (outputFd);
        RunResult result;
        result.output = juce::String::fromUTF8 (text.c_str());

        if (const auto status = pid > 0 ? waitFor (pid, std::chrono::seconds (60)) : -1; status != -1 && WIFEXITED (status))
            result.exitCode = WEXITSTATUS (status);

        return result;
    }

    /** Runs the tool in the folder with the file as its standard input. */
    inline RunResult runWithStandardInput (const juce::StringArray& args, const juce::File& inputFile, const juce::File& workingFolder)
    {
        int output[2];
        const auto input = open (inputFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (input < 0 || pipe2 (output, O_CLOEXEC) != 0)
        {
            if (input >= 0)
                close (input);

            return {};
        }

        const auto pid = start (args, workingFolder, input, output[1]);
        close (input);
        close (output[1]);
        return finish (pid, output[0]);
    }

    /** Runs the tool in the folder with the data coming through a pipe into its standard input.
        The data goes in pieces, each sent only once the tool has taken the one before, so that
        the tool's reads come back short as they do from a pipe's writer. */
    inline RunResult runWithPipedInput (const juce::StringArray& args, const juce::MemoryBlock& data, const juce::File& workingFolder)
    {
        int input[2], output[2];

        if (pipe2 (input, O_CLOEXEC) != 0)
            return {};

        if (pipe2 (output, O_CLOEXEC) != 0)
        {
            close (input[0]);
            close (input[1]);
            return {};
        }

        const auto pid = start (args, workingFolder, input[0], output[1]);
        close (input[0]);
        close (output[1]);

        // The tool may stop reading early, refusing what it has read.
        const auto previousPipeAction = signal (SIGPIPE, SIG_IGN);
        const auto* bytes = static_cast<const char*> (data.getData());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        size_t sent = 0;

        auto running = [pid]
        {
            siginfo_t info {};
            return waitid (P_PID, static_cast<id_t> (pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
        };

        // The first piece ends inside the RIFF header, the others at odd places in chunks and frames.
        for (size_t pieceSize = 6; pid > 0 && sent < data.getSize() && running(); pieceSize = 997)
        {
            const auto pieceEnd = std::min (data.getSize(), sent + pieceSize);

            while (sent < pieceEnd)
            {
                const auto written = write (input[1], bytes + sent, pieceEnd - sent);

                if (written <= 0)
                    break;

                sent += static_cast<size_t> (written);
            }

            if (sent < pieceEnd)
                break;

            int waiting = 0;

            while (ioctl (input[1], FIONREAD, &waiting) == 0 && waiting > 0 && running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        close (input[1]);
        signal (SIGPIPE, previousPipeAction);
        return finish (pid, output[0]);
    }

    // A short burst of deterministic noise, then silence; channel c is scaled by 1 / (c + 1).
    inline float testSample (int channel, int frame)
    {
        if (frame >= 600)
            return 0.0f;

        const auto hash = static_cast<uint32_t> (frame) * 2654435761u;
        return (static_cast<float> (hash >> 16) / 32768.0f - 1.0f) * 0.5f / static_cast<float> (channel + 1);
    }

    inline void writeWav (const juce::File& file, double sampleRate, int numChannels, int bits, int numFrames)
    {
        juce::AudioBuffer<float> buffer (numChannels, numFrames);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numFrames; ++i)
                buffer.setSample (c, i, testSample (c, i));

        file.deleteFile();
        auto stream = file.createOutputStream();
        ASSERT_NE (stream, nullptr);

        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, numFrames));
    }

    inline std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        auto stream = file.createInputStream();

        if (stream == nullptr)
            return {};

        return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    }

    inline juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> buffer (static_cast<int> (reader.numChannels), static_cast<int> (reader.lengthInSamples));
        reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    // With these the output is the input exactly: no wet signal, the dry one at unity.
    inline juce::StringArray dryOnly()
    {
        return { "--set", "parWet=-100", "--set", "parDryToggle=1", "--set", "parDry=0" };
    }

    class Fixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::createTempFile ("aurelith-render-test");
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override
        {
            namespace fs = std::filesystem;
            std::error_code error;

            // A test may have made a folder in it read-only.
            for (const auto& entry : fs::directory_iterator (folder.getFullPathName().toStdString(), error))
                if (entry.symlink_status().type() == fs::file_type::directory)
                    fs::permissions (entry.path(), fs::perms::owner_all, fs::perm_options::add, error);

            fs::remove_all (folder.getFullPathName().toStdString(), error);
        }

        // Every name in the folder except the given ones (hidden files and links too): what the
        // tool left behind.
        juce::StringArray filesOtherThan (const juce::StringArray& names) const
        {
            juce::StringArray others;

            for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
                if (const auto name = juce::String (entry.path().filename().string()); ! names.contains (name))
                    others.add (name);

            others.sort (false);
            return others;
        }

        // Waits for a name other than the given ones to appear in the folder (a render's
        // temporary file) and returns its bytes, or an empty string if none came.
        std::string waitForAnotherFile (const juce::StringArray& names) const
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

            while (std::chrono::steady_clock::now() < deadline)
            {
                for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
                    if (auto name = entry.path().filename().string(); ! names.contains (juce::String::fromUTF8 (name.c_str())))
                        return name;

                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            return {};
        }

        // Renders a short stereo burst with the options and returns the output file's bytes.
        juce::MemoryBlock render (const juce::StringArray& options, const juce::String& outputName)
        {
            const auto input = folder.getChildFile ("in.wav");
            const auto output = folder.getChildFile (outputName);

            if (! input.existsAsFile())
                writeWav (input, 44100.0, 2, 16, 3000);

            // The options come after the default tail, so that a --tail among them wins.
            juce::StringArray args { "--tail", "0.5" };
            args.addArray (options);
            args.addArray ({ input.getFullPathName(), output.getFullPathName() });
            const auto result = run (args);
            EXPECT_EQ (result.exitCode, 0) << result.output;

            juce::MemoryBlock data;
            EXPECT_TRUE (output.loadFileAsData (data));
            return data;
        }

        juce::File folder;
    };
}
