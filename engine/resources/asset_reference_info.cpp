#include "engine/resources/asset_reference_info.h"
