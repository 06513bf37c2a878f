// The framework's root object with run-time class records (kind tests and
// creation by class name) and the framework's exceptions.
#pragma once

#include <cstddef>

class afxObject;

// The record of one class: its name, size, base class record and, for
// classes that can be made by name, a factory.
struct afxRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  const afxRuntimeClass* m_pBaseClass;
  afxObject* (*m_pfnCreateObject)();

  // A new object of the class; null when it has no factory or memory ran out.
  afxObject* CreateObject() const;
  bool IsDerivedFrom(const afxRuntimeClass* base) const;
  // The registered record of that name (exact spelling), else null.
  static const afxRuntimeClass* FromName(const char* className);
  // A new object of the registered class of that name, else null.
  static afxObject* CreateObject(const char* className);
};

// Adds a record to the registry of classes found by name.
struct afxClassInit {
  explicit afxClassInit(const afxRuntimeClass* record);
};

class afxObject {
 public:
  virtual ~afxObject() = default;
  virtual const afxRuntimeClass* GetRuntimeClass() const;
  bool IsKindOf(const afxRuntimeClass* record) const;
  static const afxRuntimeClass classafxObject;

 protected:
  afxObject() = default;
  afxObject(const afxObject&) = default;
  afxObject& operator=(const afxObject&) = default;
};

#define AFX_RUNTIME_CLASS(cls) (&cls::class##cls)

#define AFX_DECLARE_DYNAMIC(cls)                      \
 public:                                              \
  static const afxRuntimeClass class##cls;            \
  const afxRuntimeClass* GetRuntimeClass() const override;

#define AFX_DECLARE_DYNCREATE(cls) \
  AFX_DECLARE_DYNAMIC(cls)         \
  static afxObject* CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS(cls, base, factory)                                                    \
  const afxRuntimeClass cls::class##cls = {#cls, static_cast<int>(sizeof(cls)), &base::class##base, factory}; \
  const afxRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }                        \
  static const afxClassInit afxClassInit_##cls(&cls::class##cls);

#define AFX_IMPLEMENT_DYNAMIC(cls, base) AFX_IMPLEMENT_RUNTIMECLASS(cls, base, nullptr)

#define AFX_IMPLEMENT_DYNCREATE(cls, base)           \
  afxObject* cls::CreateObject() { return new cls; } \
  AFX_IMPLEMENT_RUNTIMECLASS(cls, base, &cls::CreateObject)

// The framework's exceptions. Framework calls raise them when memory or a
// system resource (a window, a device context, a resource) cannot be had;
// callers catch them by reference, drop the operation and go on.
class afxException : public afxObject {
  AFX_DECLARE_DYNAMIC(afxException)
 public:
  virtual const char* What() const { return "framework exception"; }
};

class afxMemoryException : public afxException {
  AFX_DECLARE_DYNAMIC(afxMemoryException)
 public:
  const char* What() const override { return "out of memory"; }
};

class afxResourceException : public afxException {
  AFX_DECLARE_DYNAMIC(afxResourceException)
 public:
  const char* What() const override { return "resource unavailable"; }
};

[[noreturn]] void afxThrowMemoryException();
[[noreturn]] void afxThrowResourceException();
