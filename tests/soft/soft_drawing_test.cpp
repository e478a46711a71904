#include <gtest/gtest.h>

#include "platform/soft/soft_backend.h"

namespace saltlab {
namespace {

TEST(SoftDrawing, Placeholder) { SUCCEED(); }

}  // namespace
}  // namespace saltlab
