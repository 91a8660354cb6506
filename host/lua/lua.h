#pragma once
// The binding helper in one include: State, Binder and ClassBuilder, Stack conversions, function
// and table references, by-name calls and the stack guard.

#include "host/lua/binder.h"
#include "host/lua/call.h"
#include "host/lua/object.h"
#include "host/lua/ref.h"
#include "host/lua/stack.h"
#include "host/lua/stack_guard.h"
#include "host/lua/state.h"
