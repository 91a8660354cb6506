/*
 * Checks XDevice with no host activity installed: the device model still reads, while asking for
 * the channel id throws host::ActivityError.
 */
#include "engine/platform/x_device.h"

#include <gtest/gtest.h>

#include "host/activity/host_activity.h"

namespace orv {
namespace {

TEST(XDevice, DeviceModelNeedsNoActivityButHostQueriesFail) {
  host::Activity::Install(nullptr);
  EXPECT_FALSE(XDevice::Instance().getDeviceModel().empty());
  EXPECT_THROW(XDevice::Instance().getChannelId(), host::ActivityError);
  XDevice::touchFunCnt = 0;
  EXPECT_FALSE(XDevice::Instance().IsIos512M());  // "android"
}

}  // namespace
}  // namespace orv
