/*
 * Storage for the GL context and loaded plug-in that every FlowInstanceTest test shares.
 */
#include "FlowFixture.h"

namespace orv::test {
host::GLContext* FlowInstanceTest::context_ = nullptr;
std::shared_ptr<host::LoadedPlugin> FlowInstanceTest::plugin_;
}  // namespace orv::test
