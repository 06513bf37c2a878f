// Dropped files: windows that accept them, drop lists behind handles, and
// the WM_DROPFILES message posted to the window that takes the drop.
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/winsvc/wsimpl.h"

// Carries a file drop from a screen point to the window that takes it. wsDropFiles finds an
// accepting window, stores the paths and the point in a record and posts the record's address as
// the handle. The receiver reads it through the query calls and ends it with DragFinish. The map
// of live drops owns the records, and queries look a handle up there before using it.
struct wsDrop {
  std::vector<std::string> paths;
  HWND window = nullptr;
  POINT client;
  bool inClient = false;
};

namespace {

std::set<HWND>& Accepting() {
  static auto* windows = new std::set<HWND>();
  return *windows;
}

std::unordered_map<wsDrop*, std::unique_ptr<wsDrop>>& Drops() {
  static auto* drops = new std::unordered_map<wsDrop*, std::unique_ptr<wsDrop>>();
  return *drops;
}

wsDrop* Find(HDROP drop) {
  auto it = Drops().find(drop);
  return it == Drops().end() ? nullptr : it->second.get();
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  if (accept)
    Accepting().insert(hwnd);
  else
    Accepting().erase(hwnd);
}

bool wsAcceptsFiles(HWND hwnd) { return IsWindow(hwnd) && Accepting().count(hwnd) != 0; }

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  wsDrop* d = Find(drop);
  if (!d) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(d->paths.size());
  if (index >= d->paths.size()) return 0;
  const std::string& path = d->paths[index];
  // The length leaves out the terminator, so a caller sizing a buffer must add one.
  if (!buffer) return static_cast<UINT>(path.size());
  if (size == 0) return 0;
  // With size 5, a path of 10 characters is cut to 4 plus the terminator, and 4 is returned.
  std::size_t n = std::min<std::size_t>(path.size(), size - 1);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  wsDrop* d = Find(drop);
  if (!d || !point) return FALSE;
  *point = d->client;
  // The point is filled in even when the answer is FALSE.
  return d->inClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) { Drops().erase(drop); }

HWND wsDropFiles(const std::vector<std::string>& paths, POINT screen) {
  if (paths.empty()) return nullptr;
  // Windows destroyed since they asked for files no longer count.
  for (auto it = Accepting().begin(); it != Accepting().end();)
    it = IsWindow(*it) ? std::next(it) : Accepting().erase(it);
  // The search climbs from the window under the point, so a drop on a child can go to its nearest
  // accepting ancestor.
  HWND target = WindowFromPoint(screen);
  while (target && !Accepting().count(target)) target = GetAncestor(target, GA_PARENT);
  if (!target || target == GetDesktopWindow()) return nullptr;
  auto drop = std::make_unique<wsDrop>();
  drop->paths = paths;
  drop->window = target;
  POINT client = screen;
  ScreenToClient(target, &client);
  drop->client = client;
  RECT rc;
  GetClientRect(target, &rc);
  // Right and bottom are exclusive: in a client area 100 wide, x 99 is inside and 100 is not.
  drop->inClient = client.x >= rc.left && client.x < rc.right && client.y >= rc.top && client.y < rc.bottom;
  // The address is taken first because the move below empties the pointer.
  wsDrop* handle = drop.get();
  Drops().emplace(handle, std::move(drop));
  // The handle, not an object, travels in the message: a handle finished or
  // never taken is simply refused by the queries.
  if (!PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(handle), 0)) {
    // No window will receive this handle to finish it, so the record is freed here.
    Drops().erase(handle);
    return nullptr;
  }
  return target;
}

std::size_t wsLiveDrops() { return Drops().size(); }

void ws::ResetDrops() {
  Drops().clear();
  Accepting().clear();
}
