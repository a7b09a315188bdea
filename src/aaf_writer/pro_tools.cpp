#include "aaf_writer/pro_tools.h"

#include "aaf_objects/model.h"
#include "aaf_objects/values.h"

namespace raze::aaf_writer {

aaf_objects::Definition pro_tools_container()
{
    return {aaf_objects::auid("4b464141-000d-4d4f-060e-2b34010101ff"), "ContainerDef_AAFKLV", ""};
}

void add_pro_tools_descriptor_properties(aaf_objects::Object& descriptor, int channels)
{
    using namespace aaf_objects;
    // ElectroSpatialFormulation (AAF Object Specification): 2 is single-channel
    // mode, which Pro Tools writes for its mono files; 0 is the default.
    const std::uint8_t formulation = channels == 1 ? 2 : 0;
    descriptor.set(pids::PCMDescriptor_SequenceOffset, Data{uint8_value(0)});
    descriptor.set(pids::SoundDescriptor_ElectroSpatial, Data{uint8_value(formulation)});
    descriptor.set(pids::SoundDescriptor_Locked, Data{bool_value(false)});
}

}  // namespace raze::aaf_writer
