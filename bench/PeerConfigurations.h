#pragma once

#include "bench/PeerHost.h"

#include <vector>

// The settings the peer benchmark compares, each as parameter names and texts a user enters:
//   bells-48k, bells-96k  six static bells 80/250/700/2000/5000/12000 Hz, +4 and -4 dB by turns,
//                         Q 1.20; "Eco" without the fixed latency on the plug-in, IIR on LSP's
//                         parametric equaliser
//   off-96k               every band off on both
//   dynamic-48k           one dynamic bell at 1 kHz, Q 1.41, threshold -40 dB, ratio 2, attack
//                         10 ms, static release 80 ms, internal flat side chain, mono, against
//                         ZamDynamicEQ in peak mode with the same detector
//   c5-insane, c6-insane  the engine benchmark's C5 and heaviest case, at "Insane", alone
namespace peer
{
enum class Peer
{
    none,
    lsp,
    zam
};

// What the output of both plug-ins must show after the settings, besides the texts read back.
enum class Expected
{
    changed,      // differs from the input however it is delayed
    passedThrough // the input, delayed by the latency, within the oversampling's ripple
};

struct Configuration
{
    const char* id;
    const char* title;
    double rate;
    int channels;           // of the main buses: 2, or 1 for the mono comparison
    bool externalSidechain; // a mono side-chain bus fed with its own programme
    std::vector<Setting> ours;
    Expected output;
    Peer peer;
    std::vector<Setting> peerSettings;
};

std::vector<Configuration> configurations();

const char* peerName (Peer peer);
} // namespace peer
