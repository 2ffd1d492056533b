#pragma once
// MacCaption MCC writing: the track list encoded into one wrapped caption distribution
// packet per frame, written after the format's verbatim header as one time-coded line per
// packet, the bytes as upper-case hexadecimal pairs and letters.
#include <set>
#include <utility>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "serialization/CaptionTextFileWriter.h"

namespace kivcaptioning {

class CpcVancFileWriter final : public CaptionTextFileWriter {
 public:
  explicit CpcVancFileWriter(const kivcore::filesupport::File& file);
  ~CpcVancFileWriter() override = default;

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();
  static void GetSupportedTimeDisplays(std::set<kivmediatypes::TimeDisplay>& displays);

  // A display of the "Time Code Rate" table; the frame rate follows it.
  bool SetTimeDisplayFormat(kivmediatypes::TimeDisplay display) override;

  // Appends the text of the bytes: letters for the runs the format names, hexadecimal
  // pairs for the rest.
  static void Convert708DataToMCC(const BinaryData& data, kivcore::UTF16String& text);
  // The "Creation Date" and "Creation Time" texts of a local time, as in
  // "Friday, November 17, 2023" and "13:05:09".
  static std::pair<std::string, std::string> CreationDateAndTime(const boost::posix_time::ptime& local);

 protected:
  // True when the encoding gave at least one packet.
  bool EncodeCaptions(const CaptionTrackList& in, EncodedStream& out) override;
  // The header with a new identifier and the local date and time; the clock is read once.
  bool WriteHeader(CaptionTextOutput* out) override;
  bool WriteCCData(const EncodedStream& in, CaptionTextOutput* out) override;
  void ConvertBinaryDataToText(const BinaryData& in, kivcore::UTF16String& out) override {
    Convert708DataToMCC(in, out);
  }

 private:
  kivcore::UTF16String TimeCodeText(const kivmediatypes::TickTime& time) const;
};

}  // namespace kivcaptioning
