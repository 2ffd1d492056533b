#pragma once
// The host's way into the caption-file readers and writers: the formats each side offers,
// their descriptions, extensions and time displays, a reader or writer for a file, and a
// track list read from and written to its timed-text string form.
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningExportFile.h"
#include "kivcaptioning/CaptioningFormats.h"
#include "kivcaptioning/CaptioningImportFile.h"
#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/File.h"
#include "kivcore/KivString.h"
#include "kivcore/ProgressCallbacks.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {

// Reading.

// Every readable format as (localised description, extension without a dot); `formats` is
// emptied first.
KIVCAPTIONING_API void GetCaptionImportFormats(
    std::map<CaptioningImportFormat, std::pair<kivcore::UTF16String, kivcore::UTF16String>>& formats);
// A reader chosen by the file's extension alone (exact, case-sensitive); the file is not
// opened to look at its content. Null when no reader takes the extension; `*format` (when
// given) receives the reader's format, and is left as it was when there is none.
KIVCAPTIONING_API std::unique_ptr<CaptioningImportFile> OpenCaptionFile(const kivcore::filesupport::File& file,
                                                                        CaptioningImportFormat* format);
// A whole track list from its timed-text string form (one document a caption list), each
// document into the list of its stream format. The result is that of the last document
// decoded (false for an empty text); lists of earlier documents stay in `out` either way.
// `timeDisplay` is that of the last document on success, 999 otherwise.
KIVCAPTIONING_API bool SerializeInFromString(const kivcore::UTF16String& text, CaptionTrackList& out,
                                             kivmediatypes::TimeDisplay& timeDisplay,
                                             kivcore::ProgressCallbacks* progress, int frameWidth, int frameHeight);
// The same for UTF-8 text.
KIVCAPTIONING_API bool SerializeInFromString(const kivcore::UTF8String& text, CaptionTrackList& out,
                                             kivmediatypes::TimeDisplay& timeDisplay,
                                             kivcore::ProgressCallbacks* progress, int frameWidth, int frameHeight);

// Writing.

// A whole track list as its timed-text string form: one document a caption list, in
// stream-format order, each root element appended to `out` after one blank (none before the
// first). `extensionMode` adds what the library's own reader needs to restore the lists
// exactly. A time display the writer does not support leaves 30-frame time code. False for
// an empty track list; the result is that of the last list written. The caller's lists are
// not changed.
KIVCAPTIONING_API bool SerializeOutToString(const CaptionTrackList& in, kivmediatypes::TimeDisplay timeDisplay,
                                            kivcore::UTF16String& out, bool extensionMode, int frameWidth,
                                            int frameHeight);
// The same as UTF-8; `out` is replaced only on success.
KIVCAPTIONING_API bool SerializeOutToString(const CaptionTrackList& in, kivmediatypes::TimeDisplay timeDisplay,
                                            kivcore::UTF8String& out, bool extensionMode, int frameWidth,
                                            int frameHeight);

// The writable formats that fit the given stream formats (all of them for an empty set);
// WebVTT only while the host's feature "VttCaptionExport" is on. True when any is offered.
KIVCAPTIONING_API bool GetCaptionExportFormats(std::set<CaptioningExportFormat>& formats,
                                               const std::set<StreamFormat>& streamFormats);
// The localised description, with " (.ext)" appended when asked; empty for a format that is
// not written.
KIVCAPTIONING_API kivcore::UTF16String GetDescriptionForFormat(CaptioningExportFormat format, bool withExtension);
// Without a dot; empty for a format that is not written.
KIVCAPTIONING_API kivcore::UTF16String GetFileExtensionForFormat(CaptioningExportFormat format);
// The notations the format's writer accepts; false (and an empty set) for a format that is
// not written.
KIVCAPTIONING_API bool GetSupportedTimeDisplaysForFormat(CaptioningExportFormat format,
                                                         std::set<kivmediatypes::TimeDisplay>& displays);
// Whether the extension (with or without its leading dot, case-sensitive) names a caption
// file: scc, mcc, xml, stl or srt.
KIVCAPTIONING_API bool IsCaptionExtension(const kivcore::UTF16String& extension);
// A writer for the format on a copy of `file`, which is not opened before writing; null for
// a format that is not written.
KIVCAPTIONING_API std::unique_ptr<CaptioningExportFile> OpenCaptionFileForWrite(
    CaptioningExportFormat format, const kivcore::filesupport::File& file);

}  // namespace kivcaptioning
