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
        whatever the test runner ignores or blocks. Returns the child's process id, or -1. */
    inline pid_t start (const juce::StringArray& args, const juce::File& workingFolder)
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

            if (const auto fd = open (devNull, O_WRONLY); fd >= 0)
                dup2 (fd, STDOUT_FILENO);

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
