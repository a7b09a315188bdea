#pragma once

#include "aaf_writer/aaf_writer.h"
#include "base/frame_rate.h"

// What Pro Tools writes in its own AAF exports with embedded PCM, mirrored so
// that Pro Tools meets the form it knows (Pro Tools 23.12 with AAF SDK 1.1.6):
// the essence declared in the AAF-KLV container (ContainerDef_AAFKLV, which
// the AAF SDK reads as embedded AAF essence), and a PCMDescriptor that also
// carries SoundDescriptor::Locked (false), SoundDescriptor::ElectroSpatial and
// PCMDescriptor::SequenceOffset (0).
namespace raze::aaf {

aaf_writer::WriterProfile pro_tools_profile();

// Whether Pro Tools has a session timecode at `rate`, so that a timecode
// track at it places the guides. It has none at 15 fps, and LibAAF refuses
// such a track ("Could not set timecode format: 15").
bool pro_tools_has_timecode(const base::FrameRate& rate);

}  // namespace raze::aaf
