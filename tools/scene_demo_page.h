#pragma once
// The scene demo's page: a TKestleMain on a borderless form, transparent, holding a rounded
// card with a soft shadow, a bold caption, a picture, a pill-shaped button that reacts to hover
// and click (with a hint) and a drop zone that shows the path of a file dropped on it. It is
// made of the toolkit's own shapes, texts, image and shadow effect, set up as a form would set
// them. The demo program and the display tests build the same page.

#include "forms/form.h"
#include "vector/core/kp_custom_scene.h"

struct TSceneDemoPage {
  TKestleMain *scene = nullptr;
  int clicks = 0;
  WideString dropped; // the last path or text dropped on the drop zone
};

// The page's size, and the colours tests probe.
constexpr int kSceneDemoWidth = 560, kSceneDemoHeight = 340;
constexpr uint32_t kSceneDemoCard = 0xFF1E3A5Fu;
constexpr uint32_t kSceneDemoButton = 0xFF2E7D32u, kSceneDemoButtonHover = 0xFF43A047u;
constexpr uint32_t kSceneDemoDropZone = 0xFF37474Fu, kSceneDemoDropZoneHover = 0xFF546E7Au;
// Where the button and the drop zone lie, in the form's client pixels. The button's ends are
// half circles.
constexpr int kSceneDemoButtonX = 40, kSceneDemoButtonY = 250, kSceneDemoButtonW = 160,
              kSceneDemoButtonH = 44;
constexpr int kSceneDemoDropX = 300, kSceneDemoDropY = 236, kSceneDemoDropW = 220,
              kSceneDemoDropH = 70;

// Builds the page into Form, which it makes borderless and sizes.
void BuildSceneDemoPage(TForm *form, TSceneDemoPage &page);
