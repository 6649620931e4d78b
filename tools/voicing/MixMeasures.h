#pragma once

#include "tools/voicing/StereoImpulse.h"

/** How a program sits in a mix, read from its output the way a mix is heard: summed to mono,
    against the dry sound, on a sustained tone, and in the spectrum it plays. */
class MixMeasures
{
public:
    /** What the signal loses when its two sides are summed to mono: the mean power of one side
        over the power of (left + right) / 2 over frames [from, to), in dB. Two unrelated sides
        lose 3 dB, identical ones nothing; sides in opposite phase cancel. */
    static double monoLossDb (const StereoImpulse& signal, int from = 0, int to = -1);

    /** The first repeat of an echo against the played hit, given the program's impulse
        responses and the hit (the same in both channels): over the window of 50 ms (or the
        delay, when shorter), the strongest energy of the repeats (the program minus the program
        without repeats, played the hit) in a window that starts from the delay on and ends by
        the reverb's onset plus two delays (where the second repeat starts), over the energy of
        the hit as played in its first window, the dry at dryGain plus the wet, in dB. */
    static double echoOverHitDb (const StereoImpulse& program, const StereoImpulse& withoutRepeats, double dryGain, double delaySeconds,
                                 const std::vector<double>& hit = { 1.0 });

    /** A hit with the spectrum of music rather than of a click: 100 ms of pink noise (equal
        energy in every octave from 20 Hz to 20 kHz), falling 60 dB over its length. */
    static std::vector<double> musicalHit (double sampleRate);

    /** Clicks on a sustained low tone: the signal band-passed to 1-6 kHz (8th-order high-pass,
        4th-order low-pass, Butterworth), its strongest 5 ms over the mean power of the whole
        signal over frames [from, end), in dB. A low tone puts next to nothing there through a
        network that does not step; a waveform step puts a burst there. */
    static double clickDb (const StereoImpulse& signal, int from = 0);

    /** How deep a comb of the given period cuts into the played spectrum: the power spectrum of
        the response (both channels, at least 0.5 s and 40 periods of it) from 300 Hz to 4 kHz,
        folded onto one period of the comb in 16 parts, the strongest part over the weakest, in
        dB. A plain reverb's random spectrum averages out to about 1 dB; an impulse with one
        repeat at half its level measures 9.4 dB. */
    static double combDepthDb (const StereoImpulse& played, double periodSeconds);
};
