/*
 * Drives the model through its own calls and through an editor that writes text at the pen, then
 * checks the result by getters, by a text dump of the screen or by hash. Most tests build a small
 * model, change one thing and compare. The hash tests fix which state counts as a visible change,
 * since a host uses the hash as a key for drawn output. Copying shares the windows behind the
 * model, cloning duplicates them, and the tests depend on that difference. A format has to be set
 * before windows are defined, because it supplies the grid they are built with.
 */
#include "kivcaptioning/CaptioningRenderableModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/ScreenDump.h"
#include "kivcaptioning/CaptioningRenderableModelEditor.h"

namespace kivcaptioning {
namespace {

using Model = CaptioningRenderableModel;
using kivcore::geom::PointT;
using kivcore::geom::RectT;
using kivcore::utility::Guid;
using kivmediatypes::TickTime;
using testutil::DumpModel;

const RectT<int> kRect{0, 0, 1920, 1080};
const PointT<float> kPoint{1.0f, 1.0f};

// A CC1 model whose window 0 is visible and current, showing "Hi" on row 14.
std::shared_ptr<Model> ShowingHi() {
  auto model = std::make_shared<Model>();
  // Comes before DefineWindow because a new model has a grid of 0 by 0, and a window without a
  // grid has no rows to write into.
  model->SetStreamFormat(kStreamFormat_608_CC1);
  model->SetVideoSize({1920, 1080}, 0.8f);
  model->DefineWindow(0);
  model->GetWindow(0)->SetVisible(true);
  CaptioningRenderableModelEditor editor(model);
  editor.SetCurrentWindow(0);
  // Rows count from 0, so 14 is the last of the 15 rows. Each SetCharacter moves the pen on, which
  // puts 'H' in column 0 and 'i' in column 1.
  editor.SetPenYLocation(14);
  editor.SetCharacter(u'H');
  editor.SetCharacter(u'i');
  return model;
}

TEST(CaptioningRenderableModelTest, NewModel) {
  const Model model;
  std::vector<Model::WindowPtr> windows;
  model.GetWindows(windows);
  // The list has one slot for each window id from 0 to 7, with null where no window is defined, so
  // an index into it is the window id.
  EXPECT_EQ(windows, std::vector<Model::WindowPtr>(8));
  // Starts with an entry in it, so the check fails if the call appends to the caller's vector
  // instead of replacing its contents.
  std::vector<int> order{1};
  model.GetWindowRenderOrder(order);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(model.GetMaxRows(), 0);
  EXPECT_EQ(model.GetMaxColumns(), 0);
  EXPECT_EQ(model.GetCaptionDrawAreaSize(), (PointT<int>{0, 0}));
  EXPECT_EQ(model.GetCurrentlyActiveWindow(), nullptr);
  EXPECT_EQ(model.GetStreamFormat(), kStreamFormat_Undefined);
}

TEST(CaptioningRenderableModelTest, GridFollowsTheFirstFormat) {
  Model model;
  // An undefined format brings no grid and does not count as the first one, so the 608 format set
  // next still fills in 15 by 32.
  model.SetStreamFormat(kStreamFormat_Undefined);
  EXPECT_EQ(model.GetMaxRows(), 0);
  model.SetStreamFormat(kStreamFormat_608_CC1);
  EXPECT_EQ(model.GetMaxRows(), 15);
  EXPECT_EQ(model.GetMaxColumns(), 32);
  // A column count set by hand must outlive a later change of format: the format itself changes,
  // the grid stays as it is.
  model.SetMaxColumns(42);
  model.SetStreamFormat(kStreamFormat_Teletext_Level1);
  EXPECT_EQ(model.GetMaxColumns(), 42);
  EXPECT_EQ(model.GetStreamFormat(), kStreamFormat_Teletext_Level1);
  // Zero and negative sizes are ignored, so the 15 rows from the 608 format remain.
  model.SetMaxRows(0);
  model.SetMaxRows(-3);
  EXPECT_EQ(model.GetMaxRows(), 15);
}

TEST(CaptioningRenderableModelTest, DrawAreaIsTheRoundedShareOfTheVideo) {
  Model model;
  model.SetVideoSize({1920, 1080}, 0.8f);
  EXPECT_EQ(model.GetCaptionDrawAreaSize(), (PointT<int>{1536, 864}));
  model.SetVideoSize({721, 480}, 0.8f);
  // 721 x 0.8 is 576.8, which rounds to 577, where plain truncation would give 576. 480 x 0.8 is
  // 384.
  EXPECT_EQ(model.GetCaptionDrawAreaSize(), (PointT<int>{577, 384}));
  EXPECT_EQ(model.GetVideoSize(), (PointT<int>{721, 480}));
  // Converting NaN to int is undefined in C++, so a ratio that is not a number has to end in an
  // empty area instead.
  model.SetVideoSize({1920, 1080}, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(model.GetCaptionDrawAreaSize(), (PointT<int>{0, 0}));
}

TEST(CaptioningRenderableModelTest, DefineAndDeleteWindows) {
  Model model;
  model.SetStreamFormat(kStreamFormat_708_Service1);
  model.SetVideoSize({1920, 1080}, 0.8f);
  model.DefineWindow(3);
  // Kept until the end of the test: while this pointer holds the first window, the one made by the
  // second DefineWindow(3) cannot sit at the same address, so the inequality below is reliable.
  const auto window = model.GetWindow(3);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetWindowID(), 3);
  EXPECT_EQ(window->GetRowCount(), 15);
  EXPECT_EQ(window->GetColumnCount(), 32);
  EXPECT_EQ(window->GetCaptionDrawAreaSize(), (PointT<int>{1536, 864}));
  EXPECT_EQ(window->GetCaptionsAreaRatio(), 0.8f);
  // Valid ids run from 0 to 7. Ids on either side are ignored when defining or deleting, and
  // looking them up gives null.
  for (int outside : {8, -1}) {
    model.DefineWindow(outside);
    model.DeleteWindow(outside);
    EXPECT_EQ(model.GetWindow(outside), nullptr);
  }
  model.DefineWindow(3);
  EXPECT_NE(model.GetWindow(3), window);
  model.DeleteWindow(3);
  EXPECT_EQ(model.GetWindow(3), nullptr);
}

TEST(CaptioningRenderableModelTest, RenderOrderPutsPriorityZeroOnTop) {
  Model model;
  model.SetStreamFormat(kStreamFormat_708_Service1);
  // Windows 2 and 5 share priority 5 to fix the order of a tie: the higher id comes first and is
  // covered by the lower. Priority 0 comes last and so ends up on top, giving 5, 2, 0.
  for (const auto& [id, priority] : std::vector<std::pair<int, int>>{{0, 0}, {2, 5}, {5, 5}}) {
    model.DefineWindow(id);
    model.GetWindow(id)->SetWindowPriority(priority);
  }
  std::vector<int> order;
  model.GetWindowRenderOrder(order);
  EXPECT_EQ(order, (std::vector<int>{5, 2, 0}));
}

TEST(CaptioningRenderableModelTest, CloneIsDeepAndCopyShares) {
  const auto model = ShowingHi();
  const auto clone = model->Clone();
  const Model copy = *model;
  ASSERT_NE(clone->GetCurrentlyActiveWindow(), nullptr);
  // The current window must be the clone's own window 0. A pointer carried over unchanged would
  // send edits of the clone into the original.
  EXPECT_EQ(clone->GetCurrentlyActiveWindow(), clone->GetWindow(0));
  EXPECT_NE(clone->GetWindow(0), model->GetWindow(0));
  // The windows are different objects, so equal hashes show that contents are hashed and addresses
  // are not.
  EXPECT_EQ(clone->CalculateHash(kRect, kPoint), model->CalculateHash(kRect, kPoint));

  // The pen position is cloned with the text, so '!' lands after "Hi" without placing the pen
  // again, and the original stays as it was.
  CaptioningRenderableModelEditor(clone).SetCharacter(u'!');
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n14|Hi\n");
  EXPECT_EQ(DumpModel(*clone), "[0 shown]\n14|Hi!\n");

  // A plain copy points at the same windows, so a character written through it shows up in the
  // original too.
  CaptioningRenderableModelEditor(std::make_shared<Model>(copy)).SetCharacter(u'?');
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n14|Hi?\n");

  EXPECT_EQ(Model().Clone()->GetCurrentlyActiveWindow(), nullptr);
}

TEST(CaptioningRenderableModelTest, MoveLeavesAnEmptyUsableSource) {
  auto model = ShowingHi();
  model->SetTimeOffset(TickTime(1234));
  Model moved = std::move(*model);
  EXPECT_EQ(moved.GetTimeOffset(), TickTime(1234));
  EXPECT_EQ(DumpModel(moved), "[0 shown]\n14|Hi\n");
  // The source of a move goes back to its starting state, with no offset and no windows, and can
  // define windows again.
  EXPECT_EQ(model->GetTimeOffset(), TickTime(0));
  EXPECT_EQ(model->GetWindow(0), nullptr);
  model->DefineWindow(7);
  EXPECT_NE(model->GetWindow(7), nullptr);
}

TEST(CaptioningRenderableModelTest, HashSeesWhatTheHostDraws) {
  const auto base = ShowingHi();
  const Guid baseHash = base->CalculateHash(kRect, kPoint);
  // Two models built separately in the same way must agree, otherwise a cached drawing would not
  // be found again.
  EXPECT_EQ(ShowingHi()->CalculateHash(kRect, kPoint), baseHash);

  // Host values: a different rectangle or point is a different cache key.
  EXPECT_NE(base->CalculateHash({0, 0, 1280, 720}, kPoint), baseHash);
  EXPECT_NE(base->CalculateHash(kRect, {2.0f, 1.0f}), baseHash);

  using Change = std::function<void(Model&, CaptioningRenderableModelEditor&)>;
  // Each of these must change the hash, or the host would go on showing an outdated drawing. The
  // name is printed when a check fails.
  const std::vector<std::pair<const char*, Change>> visible{
      {"a character", [](Model&, CaptioningRenderableModelEditor& e) { e.SetCharacter(u'!'); }},
      {"the pen style", [](Model&, CaptioningRenderableModelEditor& e) { e.SetForegroundColor(kCaptioningColor_Red); }},
      {"the pen position", [](Model&, CaptioningRenderableModelEditor& e) { e.SetPenXLocation(9); }},
      {"the window fill", [](Model&, CaptioningRenderableModelEditor& e) { e.SetWindowFillColor(kCaptioningColor_Blue); }},
      {"hiding the window", [](Model& m, CaptioningRenderableModelEditor&) { m.GetWindow(0)->SetVisible(false); }},
      {"the video size", [](Model& m, CaptioningRenderableModelEditor&) { m.SetVideoSize({1280, 720}, 0.8f); }},
      {"a visible second window", [](Model& m, CaptioningRenderableModelEditor&) {
         m.DefineWindow(1);
         m.GetWindow(1)->SetVisible(true);
       }},
  };
  // None of these alters what is drawn, so the hash must stay equal and spare the host a redraw.
  const std::vector<std::pair<const char*, Change>> invisible{
      {"the time offset", [](Model& m, CaptioningRenderableModelEditor&) { m.SetTimeOffset(TickTime(99)); }},
      {"the format", [](Model& m, CaptioningRenderableModelEditor&) { m.SetStreamFormat(kStreamFormat_608_CC3); }},
      {"the grid sizes", [](Model& m, CaptioningRenderableModelEditor&) {
         m.SetMaxRows(20);
         m.SetMaxColumns(40);
       }},
      {"text in a hidden window", [](Model& m, CaptioningRenderableModelEditor& e) {
         // A window starts hidden, so neither its text nor its being the current window may reach
         // the hash.
         m.DefineWindow(1);
         e.SetCurrentWindow(1);
         e.SetCharacter(u'x');
       }},
      {"the cached visibility and painting-style flag", [](Model&, CaptioningRenderableModelEditor& e) {
         e.SetCachedWindowVisible(3, true);
         e.SetPaintingStyleValid(false);
       }},
      {"the window's placement", [](Model& m, CaptioningRenderableModelEditor&) {
         m.GetWindow(0)->SetCaptionsAreaRatio(0.5f);
         m.GetWindow(0)->CalculateWindowPosition(2, 16, kCaptionType_PopOn);
       }},
  };
  for (const auto& [name, change] : visible) {
    // Every change gets a fresh model, so that one change cannot mask or add to another.
    auto model = ShowingHi();
    CaptioningRenderableModelEditor editor(model);
    change(*model, editor);
    EXPECT_NE(model->CalculateHash(kRect, kPoint), baseHash) << name;
  }
  for (const auto& [name, change] : invisible) {
    auto model = ShowingHi();
    CaptioningRenderableModelEditor editor(model);
    change(*model, editor);
    EXPECT_EQ(model->CalculateHash(kRect, kPoint), baseHash) << name;
  }
}

TEST(CaptioningRenderableModelTest, RequestHashNamesTrackTimeAndFormat) {
  const Guid id = Guid::CreateUnique();
  // Needs no model, only the three values that identify a request. The checks below vary one at a
  // time, down to a single tick, and expect a different key for each.
  const Guid base = Model::CalculateRequestHash(id, TickTime(1000), kStreamFormat_608_CC1);
  EXPECT_EQ(Model::CalculateRequestHash(id, TickTime(1000), kStreamFormat_608_CC1), base);
  EXPECT_NE(Model::CalculateRequestHash(Guid::CreateUnique(), TickTime(1000), kStreamFormat_608_CC1), base);
  EXPECT_NE(Model::CalculateRequestHash(id, TickTime(1001), kStreamFormat_608_CC1), base);
  EXPECT_NE(Model::CalculateRequestHash(id, TickTime(1000), kStreamFormat_608_CC2), base);
}

}  // namespace
}  // namespace kivcaptioning
