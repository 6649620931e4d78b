#pragma once

#include "tools/voicing/StereoImpulse.h"

#include <vector>

/** Reverberation time from a decay curve. */
struct DecayFit
{
    double t60 = 0.0;        ///< seconds to fall 60 dB at the fitted rate
    double fittedToDb = 0.0; ///< the lower end of the range the line was fitted over
    bool valid = false;      ///< the curve fell far enough to fit at least 15 dB
};

/** The strongest narrow peak of a tail spectrum over its surroundings. */
struct RingFigure
{
    double db = 0.0; ///< peak over the median of its +-1/6 octave, in dB
    double hz = 0.0; ///< where the peak is
};

/** How long an echo's repeats go on. */
struct EchoTrail
{
    double fallDb = 0.0;  ///< what each repeat loses against the one before it, in dB
    double repeats = 0.0; ///< repeats within 30 dB of the first, counting the first: 1 + 30 / fallDb
    double delaySeconds = 0.0; ///< the delay the train was found at
    bool valid = false;   ///< the repeat train was found in the renders
};

/** The figures a recording engineer reads from an impulse response, measured on both channels
    together (the energy of left plus right). */
class ImpulseMeasures
{
public:
    /** Time of the first frame that comes within 30 dB of the strongest, in seconds. */
    static double firstArrival (const StereoImpulse& impulse);

    /** T30: Schroeder backward integration, a straight line fitted from -5 to -35 dB and
        extrapolated to 60 dB. The energy that a render cut off is estimated from the rate at its
        end and added back, so a render of about T30 is long enough; when it is shorter the fit
        stops where that estimate would dominate (T20 at least, else not valid). */
    static DecayFit t30 (const StereoImpulse& impulse);

    /** T30 of the octave band around centreHz (8th-order Butterworth edges at centreHz / sqrt 2
        and centreHz x sqrt 2). */
    static DecayFit octaveBandT30 (const StereoImpulse& impulse, double centreHz);

    /** The tail spectrum against its running +-1/6 octave median: the average of Hann-windowed
        power spectra through the decay from -5 to -45 dB, each window scaled to unit power so that
        late windows count as much as early ones, both channels together. The windows are as long
        as leaves some twenty independent looks at the spectrum (2048 to 8192 frames: a short tail
        is looked at coarsely, a long one finely enough to resolve its modes), and the peak is
        sought from where the +-1/6 octave spans 7 bins up to 5 kHz, wherever the tail is within
        30 dB of its strongest part. A smooth diffuse tail stays within about 2-4 dB; the sparse
        modes of a metallic ring stand out further. */
    static RingFigure ringFigure (const StereoImpulse& impulse);

    /** How far a repeat stands above the reverb at its delay: over the window of 50 ms (or the
        delay, when shorter) where the reverb alone (the program without echo feedback, which
        repeats nothing) is strongest, moved on by the delay, the energy of the repeats (the
        program minus the reverb alone) against the energy of the reverb, in dB. */
    static double repeatOverReverb (const StereoImpulse& program, const StereoImpulse& withoutRepeats, double delaySeconds);

    /** The repeat train's own trail, apart from the reverb it carries. Each repeat is the reverb
        again, so the train at a point is the train one delay earlier, scaled by the echo's loop,
        plus the reverb one delay earlier: per channel, the repeats (the program minus the reverb
        alone) are fitted by least squares to the repeats and the reverb of both channels one delay
        earlier. The fitted 2 x 2 loop (diagonal, or crossed when the echo bounces between the
        sides) loses its spectral radius per repeat. The delay is sought within two frames of
        delaySeconds, since the echo's length is whole frames. Needs both channels apart (no mono
        fold) and a render of a few delays. */
    static EchoTrail echoTrail (const StereoImpulse& program, const StereoImpulse& withoutRepeats, double delaySeconds);

    /** The decay fit of an energy curve (squared samples at sampleRate). */
    static DecayFit fitDecay (const std::vector<double>& energy, double sampleRate, double fromDb = -5.0, double toDb = -35.0);
};
