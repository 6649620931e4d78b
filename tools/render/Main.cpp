/*
 * Parses the command line, then prints help, lists the programs or runs one render. The outcome
 * becomes the exit status: 2 for bad options, 1 for a failed render and 0 otherwise, unless a
 * caught signal ends the process first.
 */
#include "processor/AurelithAudioProcessor.h"
#include "tools/render/InterruptSignals.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/ProcessorSettings.h"

#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;

    if (const auto error = options.parse (args); error.isNotEmpty())
    {
        std::cerr << "aurelith-render: " << error << "\nRun aurelith-render --help for the options.\n";
        return 2;
    }

    if (options.wantsHelp())
    {
        std::cout << RenderOptions::getUsage();
        return 0;
    }

    // The processor's parameter tree runs a timer, which needs the message manager.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (options.wantsProgramList())
    {
        AurelithAudioProcessor processor;
        std::cout << ProcessorSettings::listPrograms (processor);
        return 0;
    }

    juce::String error;
    int caughtSignal = 0;

    {
        // Leaving the scope removes the handlers before the error is printed and before endProcess
        // raises the signal again.
        const InterruptSignals interruptSignals;
        error = OfflineRenderer (options).run();
        caughtSignal = InterruptSignals::getCaughtSignal();
    }

    if (error.isNotEmpty())
        std::cerr << "aurelith-render: " << error << "\n";

    if (caughtSignal != 0)
        InterruptSignals::endProcess (caughtSignal);

    return error.isEmpty() ? 0 : 1;
}
