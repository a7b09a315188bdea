#pragma once

#include "pipeline/runner.h"
