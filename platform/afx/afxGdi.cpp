/*
 * Wraps GDI handles in two ways: an owning object deletes its handle on Attach, DeleteObject or
 * destruction, while FromHandle lends a temporary one from a map shared by all the kinds, which
 * holds at most one object per handle. Temporary objects inherit the deleting destructor, so
 * whatever drops one must null its handle first.
 */
#include "platform/afx/afxGdi.h"

#include <map>
#include <memory>

namespace {

// One temporary object per handle; kept until DeleteTempMap.
std::map<HGDIOBJ, std::unique_ptr<afxGdiObject>>& Temporary() {
  static std::map<HGDIOBJ, std::unique_ptr<afxGdiObject>> map;
  return map;
}

}  // namespace

bool afxGdiObject::Attach(HGDIOBJ object) {
  // Attaching the handle already held must return before DeleteObject, which would destroy the
  // very handle being kept.
  if (object == m_hObject) return object != nullptr;
  DeleteObject();
  m_hObject = object;
  return object != nullptr;
}

HGDIOBJ afxGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

bool afxGdiObject::DeleteObject() {
  if (!m_hObject) return false;
  bool ok = ::DeleteObject(m_hObject) != 0;
  m_hObject = nullptr;
  return ok;
}

template <class T>
T* afxGdiObject::TemporaryOf(HGDIOBJ object) {
  if (!object) return nullptr;
  auto& map = Temporary();
  auto it = map.find(object);
  if (it != map.end()) {
    // A handle seen before under another kind gets an object of this kind.
    if (auto* same = dynamic_cast<T*>(it->second.get())) return same;
    // Erasing runs the destructor, which would delete a handle that still belongs to someone else.
    // Pointers handed out earlier for this handle end here.
    it->second->m_hObject = nullptr;
    map.erase(it);
  }
  auto made = std::make_unique<T>();
  made->m_hObject = object;
  T* answer = made.get();
  map.emplace(object, std::move(made));
  return answer;
}

void afxGdiObject::DeleteTempMap() {
  auto temp = std::move(Temporary());
  // A moved-from map has no guaranteed content, so it is emptied explicitly.
  Temporary().clear();
  for (auto& [h, o] : temp) o->m_hObject = nullptr;  // never deletes the handle
}

afxGdiObject* afxGdiObject::FromHandle(HGDIOBJ object) { return TemporaryOf<afxGdiObject>(object); }
afxBitmap* afxBitmap::FromHandle(HBITMAP bitmap) { return TemporaryOf<afxBitmap>(bitmap); }
afxPalette* afxPalette::FromHandle(HPALETTE palette) { return TemporaryOf<afxPalette>(palette); }
afxFont* afxFont::FromHandle(HFONT font) { return TemporaryOf<afxFont>(font); }
afxBrush* afxBrush::FromHandle(HBRUSH brush) { return TemporaryOf<afxBrush>(brush); }
afxPen* afxPen::FromHandle(HPEN pen) { return TemporaryOf<afxPen>(pen); }
afxRgn* afxRgn::FromHandle(HRGN region) { return TemporaryOf<afxRgn>(region); }
