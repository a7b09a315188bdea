#include "aaf/pro_tools_profile.h"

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

}  // namespace

aaf_writer::WriterProfile pro_tools_profile()
{
    return {{aaf_objects::auid("4b464141-000d-4d4f-060e-2b34010101ff"), "ContainerDef_AAFKLV", ""},
            add_descriptor_properties};
}

}  // namespace raze::aaf
