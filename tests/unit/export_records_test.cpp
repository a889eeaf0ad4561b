#include "export/export_records.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vx {
namespace {

struct FieldCase {
  const char* name;
  std::wstring text;
  std::string csv;
  std::string json;
};

void PrintTo(const FieldCase& fieldCase, std::ostream* out) { *out << fieldCase.name; }

class FieldForms : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldForms, QuoteAndEscapeAsTheFormatsSay) {
  std::string csv;
  AppendCsvField(GetParam().text, csv);
  EXPECT_EQ(csv, GetParam().csv);
  std::string json;
  AppendJsonString(GetParam().text, json);
  EXPECT_EQ(json, GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FieldForms,
    ::testing::Values(FieldCase{"Empty", L"", "", "\"\""},
                      FieldCase{"Plain", L"OCTET STRING", "OCTET STRING", "\"OCTET STRING\""},
                      // The journal's own quotes around a printable string are part of the value.
                      FieldCase{"Quotes", L"\"eth0\"", "\"\"\"eth0\"\"\"", "\"\\\"eth0\\\"\""},
                      FieldCase{"Comma", L"a,b", "\"a,b\"", "\"a,b\""},
                      FieldCase{"LineBreaks", L"a\r\nb", "\"a\r\nb\"", "\"a\\r\\nb\""},
                      FieldCase{"Backslash", L"C:\\x", "C:\\x", "\"C:\\\\x\""},
                      FieldCase{"ControlCharacters", std::wstring(L"\x01\t\x1f\x7f", 4),
                                "\x01\t\x1f\x7f", "\"\\u0001\\t\\u001f\x7f\""},
                      FieldCase{"NonAsciiAsUtf8", L"caf\u00e9", "caf\xc3\xa9", "\"caf\xc3\xa9\""}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(ExportRecordLines, BindingAndNotDecoded) {
  ExportRecord binding;
  binding.time = L"2026-03-05 07:08:09.045";
  binding.sender = L"192.0.2.11";
  binding.index = L"2";
  binding.oid = L"1.3.6.1.2.1.2.2.1.7.3";
  binding.name = L"ifAdminStatus.3";
  binding.type = L"INTEGER";
  binding.value = L"1";
  binding.label = L"up(1)";
  ExportRecord notDecoded;
  notDecoded.time = binding.time;
  notDecoded.sender = binding.sender;
  notDecoded.value = L"(not decoded)";

  std::string csv;
  AppendCsvHeader(csv);
  AppendCsvRecord(binding, csv);
  AppendCsvRecord(notDecoded, csv);
  EXPECT_EQ(csv,
            "time,sender,index,oid,name,type,value,label\r\n"
            "2026-03-05 07:08:09.045,192.0.2.11,2,1.3.6.1.2.1.2.2.1.7.3,ifAdminStatus.3,INTEGER,1,"
            "up(1)\r\n"
            "2026-03-05 07:08:09.045,192.0.2.11,,,,,(not decoded),\r\n");

  std::string json;
  AppendJsonRecord(binding, json);
  AppendJsonRecord(notDecoded, json);
  EXPECT_EQ(json,
            "{\"time\":\"2026-03-05 07:08:09.045\",\"sender\":\"192.0.2.11\",\"index\":2,"
            "\"oid\":\"1.3.6.1.2.1.2.2.1.7.3\",\"name\":\"ifAdminStatus.3\",\"type\":\"INTEGER\","
            "\"value\":\"1\",\"label\":\"up(1)\"}\n"
            "{\"time\":\"2026-03-05 07:08:09.045\",\"sender\":\"192.0.2.11\",\"index\":null,"
            "\"oid\":\"\",\"name\":\"\",\"type\":\"\",\"value\":\"(not decoded)\"}\n");
}

}  // namespace
}  // namespace vx
