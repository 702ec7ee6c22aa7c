/*
 * Compiles the shared always-inline frame loop inside an AVX2 function, so that its body takes on
 * that instruction set; other processors get the plain loop.
 */
#include "dsp/bank/SurgicalFramesAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"

namespace surgicalFramesAvx2
{
KZV_AVX2 void run (const SurgicalFrames<StereoFrame>& frames) noexcept
{
    runSurgicalFrames (frames);
}
} // namespace surgicalFramesAvx2
#else
namespace surgicalFramesAvx2
{
void run (const SurgicalFrames<StereoFrame>& frames) noexcept
{
    runSurgicalFrames (frames);
}
} // namespace surgicalFramesAvx2
#endif
