// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The root of the framework's classes, with run-time class records through
// which the document template creates documents, frames and views by class.

#include <memory>

#include "base/Types.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();  // null: not dynamically creatable
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    // The new object as a T; null, with nothing left behind, if it is not one.
    template <class T>
    std::unique_ptr<T> CreateAs() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const
    {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
            if (c == base)
                return TRUE;
        return FALSE;
    }
};

class CObject {
public:
    virtual ~CObject() = default;
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    BOOL IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }
};

inline const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};

template <class T>
std::unique_ptr<T> CRuntimeClass::CreateAs() const
{
    std::unique_ptr<CObject> object(CreateObject());
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed)
        return nullptr;
    object.release();
    return std::unique_ptr<T>(typed);
}

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

// A class record without creation (for bases), and one with it.
#define DECLARE_DYNAMIC(theClass)                  \
public:                                            \
    static const CRuntimeClass class##theClass;    \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##theClass; }

#define DECLARE_DYNCREATE(theClass) \
    DECLARE_DYNAMIC(theClass)       \
    static CObject* CreateObject() { return new theClass; }

#define IMPLEMENT_DYNAMIC(theClass, baseClass) \
    const CRuntimeClass theClass::class##theClass{#theClass, nullptr, RUNTIME_CLASS(baseClass)};

#define IMPLEMENT_DYNCREATE(theClass, baseClass) \
    const CRuntimeClass theClass::class##theClass{#theClass, &theClass::CreateObject, RUNTIME_CLASS(baseClass)};
