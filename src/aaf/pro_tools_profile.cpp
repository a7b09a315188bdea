#include "aaf/pro_tools_profile.h"

#include <algorithm>
#include <array>

#include "aaf_objects/model.h"
#include "aaf_objects/values.h"

namespace raze::aaf {

namespace {

void add_descriptor_properties(aaf_objects::Object& descriptor, int channels)
{
    using namespace aaf_objects;
    // ElectroSpatialFormulation (AAF object model v1.1): 2 is single-channel
    // mode, which Pro Tools writes for its mono files; 0 is the default.
    const std::uint8_t formulation = channels == 1 ? 2 : 0;
    descriptor.set(pids::PCMDescriptor_SequenceOffset, Data{uint8_value(0)});
    descriptor.set(pids::SoundDescriptor_ElectroSpatial, Data{uint8_value(formulation)});
    descriptor.set(pids::SoundDescriptor_Locked, Data{bool_value(false)});
}

// The session timecode rates of Pro Tools that the rate table has.
constexpr std::array<base::Rational, 9> TIMECODE_RATES{{
    {24000, 1001},
    {24, 1},
    {25, 1},
    {30000, 1001},
    {30, 1},
    {48, 1},
    {50, 1},
    {60000, 1001},
    {60, 1},
}};

}  // namespace

aaf_writer::WriterProfile pro_tools_profile()
{
    return {{aaf_objects::auid("4b464141-000d-4d4f-060e-2b34010101ff"), "ContainerDef_AAFKLV", ""},
            add_descriptor_properties};
}

bool pro_tools_has_timecode(const base::FrameRate& rate)
{
    return std::ranges::find(TIMECODE_RATES, rate.rate()) != TIMECODE_RATES.end();
}

}  // namespace raze::aaf
