// The data object of a clip drag, as a drop target sees it.

#include "FileData.hpp"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <shellapi.h>

using rotanova::platform::FileData;

namespace {

// The name mixes a space, a letter outside ASCII and a character that takes two UTF-16 units, so a
// narrow or lossy copy would show. size() counts units, here 41, which makes the path 82 bytes.
const std::wstring kPath = L"C:\\users\\me\\Temp\\Rotanova Drag\\B\u00E4r \xD83E\xDD41.mid";

// The index -1 asks for the whole content rather than one numbered piece of it.
FORMATETC fileListFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// Holds the object for one test and drops the test's reference at the end.
struct Held {
    FileData* data = new FileData(kPath);
    // A new object starts with one reference, so a Release that returns 0 also proves that the
    // test gave back every reference it took.
    ~Held() { EXPECT_EQ(data->Release(), 0u); }
};

// Copies instead of casting because an offset need not be a multiple of four: the terminator of
// the 41-unit path starts at 20 + 82 = 102.
std::uint32_t word(const unsigned char* bytes, std::size_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

} // namespace

TEST(FileData, FileListBlockIsHeaderWidePathAndDoubleTerminator)
{
    Held held;
    FORMATETC format = fileListFormat();
    STGMEDIUM medium{};

    ASSERT_EQ(held.data->GetData(&format, &medium), S_OK);

    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    // With no release object named, the receiver owns the block and ReleaseStgMedium frees it.
    EXPECT_EQ(medium.pUnkForRelease, nullptr);
    const std::size_t n = kPath.size();
    // Header, path and two wide nulls, one ending the path and one ending the list: 20 + 82 + 4 =
    // 106 bytes here.
    ASSERT_EQ(GlobalSize(medium.hGlobal), 20 + 2 * n + 4);
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(medium.hGlobal));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(word(bytes, 0), 20u); // offset of the list
    EXPECT_EQ(word(bytes, 4), 0u); // drop point x
    EXPECT_EQ(word(bytes, 8), 0u); // drop point y
    EXPECT_EQ(word(bytes, 12), 0u); // not in the non-client area
    EXPECT_EQ(word(bytes, 16), 1u); // wide names
    EXPECT_EQ(std::memcmp(bytes + 20, kPath.data(), 2 * n), 0);
    // One 32-bit read covers both wide nulls.
    EXPECT_EQ(word(bytes, 20 + 2 * n), 0u);
    GlobalUnlock(medium.hGlobal);

    // The shell's own reader finds exactly this one file.
    auto drop = static_cast<HDROP>(medium.hGlobal);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 1u);
    wchar_t name[MAX_PATH] = {};
    // The returned length leaves out the terminating null, so it equals n.
    EXPECT_EQ(DragQueryFileW(drop, 0, name, MAX_PATH), n);
    EXPECT_EQ(std::wstring(name), kPath);
    ReleaseStgMedium(&medium);
}

TEST(FileData, OffersOnlyAFileListInGlobalMemoryForDisplay)
{
    // Only its address matters: it makes the format's device pointer non-null.
    DVTARGETDEVICE device{};
    const struct {
        const char* what;
        // The medium field is a set of flags, so a request that lists several media is met when
        // global memory is among them.
        FORMATETC format;
        HRESULT answer;
    } cases[] = {
        {"file list", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, S_OK},
        {"global memory among other media",
         {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM},
         S_OK},
        {"index and device are not looked at", {CF_HDROP, &device, DVASPECT_CONTENT, 7, TYMED_HGLOBAL}, S_OK},
        {"stream only", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, DV_E_FORMATETC},
        {"text", {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
        {"thumbnail", {CF_HDROP, nullptr, DVASPECT_THUMBNAIL, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
    };
    Held held;
    for (const auto& c : cases) {
        // The calls take a pointer to a non-const format, and the table is const.
        FORMATETC format = c.format;
        EXPECT_EQ(held.data->QueryGetData(&format), c.answer) << c.what;
        STGMEDIUM medium{};
        EXPECT_EQ(held.data->GetData(&format, &medium), c.answer) << c.what;
        // A refused request hands over no medium, so there is nothing to release.
        if (c.answer == S_OK)
            ReleaseStgMedium(&medium);
    }
}

TEST(FileData, EnumeratesTheOneFormatForGettingOnly)
{
    Held held;
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(held.data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    ASSERT_NE(formats, nullptr);

    // Room for two makes the enumerator run out: it delivers one format and answers S_FALSE, since
    // fewer came than were asked for.
    FORMATETC found[2]{};
    ULONG count = 0;
    EXPECT_EQ(formats->Next(2, found, &count), S_FALSE);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(found[0].cfFormat, CF_HDROP);
    EXPECT_EQ(found[0].ptd, nullptr);
    EXPECT_EQ(found[0].dwAspect, static_cast<DWORD>(DVASPECT_CONTENT));
    EXPECT_EQ(found[0].lindex, -1);
    EXPECT_EQ(found[0].tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    formats->Release();

    IEnumFORMATETC* settable = nullptr;
    EXPECT_EQ(held.data->EnumFormatEtc(DATADIR_SET, &settable), E_NOTIMPL);
}

TEST(FileData, AnswersTheOperationsItDoesNotSupport)
{
    Held held;
    FORMATETC format = fileListFormat();
    FORMATETC canonical = fileListFormat();
    DVTARGETDEVICE device{};
    // Starts non-null so that the null check after the call proves the object cleared it, even
    // though it answers E_NOTIMPL.
    canonical.ptd = &device;
    STGMEDIUM medium{};
    DWORD connection = 0;
    IEnumSTATDATA* advises = nullptr;

    EXPECT_EQ(held.data->GetCanonicalFormatEtc(&format, &canonical), E_NOTIMPL);
    EXPECT_EQ(canonical.ptd, nullptr);
    EXPECT_EQ(held.data->GetDataHere(&format, &medium), E_NOTIMPL);
    // FALSE leaves ownership of the medium with the caller.
    EXPECT_EQ(held.data->SetData(&format, &medium, FALSE), E_NOTIMPL);
    EXPECT_EQ(held.data->DAdvise(&format, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(held.data->DUnadvise(connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(held.data->EnumDAdvise(&advises), OLE_E_ADVISENOTSUPPORTED);
}

TEST(FileData, HandsOutItselfOnlyAsDataObjectOrUnknown)
{
    Held held;
    const struct {
        const char* what;
        const IID& iid;
        bool offered;
    } cases[] = {
        {"IUnknown", IID_IUnknown, true},
        {"IDataObject", IID_IDataObject, true},
        {"IDropSource", IID_IDropSource, false},
        {"IStream", IID_IStream, false},
    };
    for (const auto& c : cases) {
        // A non-null marker, so that a null afterwards can only come from QueryInterface itself.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(held.data->QueryInterface(c.iid, &object), c.offered ? S_OK : E_NOINTERFACE) << c.what;
        if (c.offered) {
            // Both identifiers must yield the same address, that of the IDataObject base.
            EXPECT_EQ(object, static_cast<IDataObject*>(held.data)) << c.what;
            EXPECT_EQ(held.data->Release(), 1u) << c.what; // the reference QueryInterface added
        } else {
            EXPECT_EQ(object, nullptr) << c.what;
        }
    }
    // The count goes from 1 to 2 and back, leaving the last reference for Held to drop.
    EXPECT_EQ(held.data->AddRef(), 2u);
    EXPECT_EQ(held.data->Release(), 1u);
}
