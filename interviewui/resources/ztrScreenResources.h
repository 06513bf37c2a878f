// The application's one screen resource set: the navigation resource
// library with the six resource keys (bitmap and image table) the
// interview's backgrounds, tiles and lists are drawn from. Made once at
// start-up by the product factory; the set whose Init succeeded last is the
// application's until it is destroyed.
#pragma once

#include <memory>

#include "interviewui/resources/ztrResourceLibrary.h"

class ztrScreenResources : public ztrResourceLibrary {
 public:
  ztrScreenResources() = default;
  ~ztrScreenResources() override;

  // The base's Init, then SetupKeys; on success the set becomes the
  // application's.
  ZBS_NODISCARD zbsStatus Init() override;
  // Fills the keys: bitmaps and tables of the library by its module, the
  // tile's empty table (5650) by the current resource module.
  void SetupKeys();

  const zafResourceKey* GetBackgroundKey() const override { return &m_background; }
  const zafResourceKey* GetViewerBackgroundKey() const override { return &m_viewerBackground; }
  const zafResourceKey* GetTileKey() const override { return &m_tile; }
  const zafResourceKey* GetCaptionKey() const override { return &m_caption; }
  const zafResourceKey* GetListKey() const override { return &m_list; }
  const zafResourceKey* GetViewerListKey() const override { return &m_viewerList; }

  // A new set whose Init succeeded, or null with the status stored (a
  // status already set is kept and nothing is made).
  static std::unique_ptr<ztrScreenResources> Create(zbsStatus* status);
  // The application's set, or null.
  static ztrScreenResources* Get();

 private:
  zafResourceKey m_background;
  zafResourceKey m_viewerBackground;
  zafResourceKey m_tile;
  zafResourceKey m_caption;
  zafResourceKey m_list;
  zafResourceKey m_viewerList;
};

// The application's navigation resource library module; null without a
// screen resource set.
HINSTANCE ztrNavigationLibrary();
