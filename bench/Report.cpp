/*
 * Turns the measured sizes into a printed table for one result, and a CSV file and an SVG plot for
 * several. The helpers at the top format numbers or escape text, and the three public functions
 * write what they return. The table picks a readable unit for each figure, while the CSV keeps
 * plain seconds and bytes. The plot takes its operations from the first result and finds them in
 * the others by position, so all results must hold the same rows in the same order.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// The pattern must hold exactly one conversion, and it must be for a double. Anything past 63
// characters is cut off.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Three significant digits in a unit that keeps the number readable.
std::string Duration(double seconds) {
  // For example, 0.00025 gives 250 us, 0.0123 gives 12.3 ms and 2.5 gives 2.5 s.
  if (seconds < 1e-3) return Format("%.3g us", seconds * 1e6);
  if (seconds < 1) return Format("%.3g ms", seconds * 1e3);
  return Format("%.3g s", seconds);
}

std::string Figure(const Measurement& row, double value) {
  return row.isBytes ? Format("%.1f MiB", value / kMiB) : Duration(value);
}

// A comma goes before a digit when the digits from it to the end are a multiple of three. In
// 1234567 that holds at i = 1 (six left) and i = 4 (three left), giving 1,234,567. The test for i
// > 0 keeps 123456 from starting with a comma.
std::string WithThousands(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

// Matches the exact text and returns null when no row has it, in which case PrintTable leaves out
// the line concerned. The pointer leads into result.rows and is valid as long as that vector is
// unchanged.
const Measurement* FindRow(const SizeResult& result, const std::string& operation) {
  for (const Measurement& row : result.rows)
    if (row.operation == operation) return &row;
  return nullptr;
}

// Text with a comma or a quote is wrapped in quotes and its inner quotes are doubled, so a"b,c
// becomes "a""b,c". Peers such as CREATE INDEX on (State, City, LastName) would otherwise spread
// over several columns.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

// Needed for peers that contain comparison signs. Quotes are left as they are, so the result fits
// between tags but not inside an attribute.
std::string XmlText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The %g conversion drops trailing zeros: 1000000 gives 1M, 250000 gives 250k and 500 stays 500.
std::string ShortCount(double records) {
  if (records >= 1e6) return Format("%gM", records / 1e6);
  if (records >= 1e3) return Format("%gk", records / 1e3);
  return Format("%g", records);
}

// Labels for the time axis, which can reach below a microsecond: 1e-7 gives 100 ns.
std::string DecadeLabel(double seconds) {
  if (seconds < 1e-6) return Format("%g ns", seconds * 1e9);
  if (seconds < 1e-3) return Format("%g \u00b5s", seconds * 1e6);
  if (seconds < 1) return Format("%g ms", seconds * 1e3);
  return Format("%g s", seconds);
}

}  // namespace

void PrintTable(std::FILE* out, const SizeResult& result) {
  std::fprintf(out, "\n%s records; table file %.1f MiB; reading its bytes takes %s\n\n",
               WithThousands(result.records).c_str(), result.fileBytes / kMiB,
               Duration(result.readFileSeconds).c_str());
  // The widths 44, 48, 10, 10 and 6, each with a space on both sides, give the dash runs of 46,
  // 50, 12, 12 and 8 below, so they must be changed together with the row format.
  std::fprintf(out, "| %-44s | %-48s | %10s | %10s | %6s |\n", "Operation", "SQLite in memory",
               "Engine", "SQLite", "Ratio");
  std::fprintf(out, "|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(),
               std::string(50, '-').c_str(), std::string(12, '-').c_str(),
               std::string(12, '-').c_str(), std::string(8, '-').c_str());
  for (const Measurement& row : result.rows)
    std::fprintf(out, "| %-44s | %-48s | %10s | %10s | %6.1f |\n", row.operation.c_str(),
                 row.peer.c_str(), Figure(row, row.engine).c_str(), Figure(row, row.sqlite).c_str(),
                 row.Ratio());
  std::fprintf(out, "\nRatio: SQLite / engine (above 1: the engine is faster or smaller).\n");
  if (const Measurement* open = FindRow(result, "Open the table file"))
    std::fprintf(out, "Open takes %.2fx the time of reading the file's bytes.\n",
                 open->engine / result.readFileSeconds);
  if (const Measurement* memory = FindRow(result, "Resident memory after open"))
    std::fprintf(out, "Resident memory after open is %.2fx the file size.\n",
                 memory->engine / static_cast<double>(result.fileBytes));
  // Rows with a negative result on either side are passed over, so this reports just those where
  // both sides counted and disagree.
  for (const Measurement& row : result.rows)
    if (row.ResultsDiffer())
      std::fprintf(out, "Different results for \"%s\": engine %lld, SQLite %lld\n",
                   row.operation.c_str(), static_cast<long long>(row.engineResult),
                   static_cast<long long>(row.sqliteResult));
}

void WriteCsv(const std::string& path, const std::vector<SizeResult>& results) {
  std::ofstream csv(path);
  if (!csv) throw std::runtime_error("cannot write " + path);
  csv << "records,operation,sqlite_equivalent,unit,engine,sqlite,ratio,engine_result,"
         "sqlite_result\n";
  for (const SizeResult& result : results) {
    // These two figures have no SQLite side; the trailing commas keep the line at the header's
    // nine fields.
    csv << result.records << ",Read the table file's bytes,,s," << result.readFileSeconds
        << ",,,,\n";
    csv << result.records << ",Table file size,,bytes," << result.fileBytes << ",,,,\n";
    for (const Measurement& row : result.rows)
      csv << result.records << ',' << CsvField(row.operation) << ',' << CsvField(row.peer) << ','
          << (row.isBytes ? "bytes" : "s") << ',' << row.engine << ',' << row.sqlite << ','
          << row.Ratio() << ',' << row.engineResult << ',' << row.sqliteResult << '\n';
  }
}

// Writes no file when there are no results. A first pass finds the range of sizes and times, which
// fixes the scales px and py; the grid, the frame, the lines and the legend are then placed with
// them.
void WriteSvg(const std::string& path, const std::vector<SizeResult>& results) {
  if (results.empty()) return;
  // Plot area and legend, in pixels.
  const double left = 80, right = 640, top = 50, bottom = 560, legendX = 670;
  const double width = 1340, height = 620;

  double minRecords = results.front().records, maxRecords = minRecords;
  // Start values that the first positive time replaces.
  double minTime = 1e9, maxTime = 0;
  for (const SizeResult& result : results) {
    minRecords = std::min<double>(minRecords, result.records);
    maxRecords = std::max<double>(maxRecords, result.records);
    for (const Measurement& row : result.rows) {
      if (row.isBytes) continue;
      for (double t : {row.engine, row.sqlite}) {
        // Zero has no logarithm, so it can neither set the scale nor be drawn.
        if (t <= 0) continue;
        minTime = std::min(minTime, t);
        maxTime = std::max(maxTime, t);
      }
    }
  }
  // The margin keeps points off the frame. With a single size it also keeps x1 - x0 at 0.3, so px
  // does not divide by zero and puts that size in the middle, at 360.
  const double x0 = std::log10(minRecords) - 0.15, x1 = std::log10(maxRecords) + 0.15;
  // Rounded outwards to whole decades, so the grid lines fall on powers of ten: times from 3e-7 to
  // 0.02 s give -7 and -1.
  const double y0 = std::floor(std::log10(minTime)), y1 = std::ceil(std::log10(maxTime));
  auto px = [&](double records) {
    return left + (std::log10(records) - x0) / (x1 - x0) * (right - left);
  };
  // SVG's y grows downwards, hence the subtraction from the bottom. With decades -7 to -1, 1e-7 s
  // lies at 560, 1e-4 s at 305 and 0.1 s at 50.
  auto py = [&](double seconds) {
    return bottom - (std::log10(seconds) - y0) / (y1 - y0) * (bottom - top);
  };

  std::ofstream svg(path);
  if (!svg) throw std::runtime_error("cannot write " + path);
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << left
      << "\" y=\"28\" font-size=\"16\">Engine (solid) and SQLite in "
         "memory (dashed): time against record count</text>\n";
  for (double decade = y0; decade <= y1; ++decade) {
    const double y = py(std::pow(10.0, decade));
    svg << "<line x1=\"" << left << "\" x2=\"" << right << "\" y1=\"" << y << "\" y2=\"" << y
        << "\" stroke=\"#ddd\"/>\n<text x=\"" << left - 8 << "\" y=\"" << y + 4
        << "\" text-anchor=\"end\">" << DecadeLabel(std::pow(10.0, decade)) << "</text>\n";
  }
  for (const SizeResult& result : results) {
    const double x = px(result.records);
    svg << "<line x1=\"" << x << "\" x2=\"" << x << "\" y1=\"" << top << "\" y2=\"" << bottom
        << "\" stroke=\"#ddd\"/>\n<text x=\"" << x << "\" y=\"" << bottom + 18
        << "\" text-anchor=\"middle\">" << ShortCount(result.records) << "</text>\n";
  }
  svg << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << right - left << "\" height=\""
      << bottom - top << "\" fill=\"none\" stroke=\"#444\"/>\n"
      << "<text x=\"" << (left + right) / 2 << "\" y=\"" << bottom + 40
      << "\" text-anchor=\"middle\">records</text>\n";

  static const char* const kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                         "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf",
                                         "#393b79", "#ad494a", "#637939", "#843c39"};
  const std::vector<Measurement>& operations = results.front().rows;
  // Counts the operations drawn, not op, so that a skipped memory row uses up neither a colour nor
  // a place in the legend.
  int colour = 0;
  for (std::size_t op = 0; op < operations.size(); ++op) {
    if (operations[op].isBytes) continue;
    // Past the end of the list the colours repeat from the first.
    const char* stroke = kColours[colour % std::size(kColours)];
    for (bool engine : {true, false}) {
      std::string points;
      for (const SizeResult& result : results) {
        const Measurement& row = result.rows[op];
        const double t = engine ? row.engine : row.sqlite;
        // The point is left out and the line joins its neighbours.
        if (t <= 0) continue;
        points += Format("%.1f,", px(result.records)) + Format("%.1f ", py(t));
        svg << "<circle cx=\"" << px(result.records) << "\" cy=\"" << py(t) << "\" r=\"3\" fill=\""
            << stroke << "\"/>\n";
      }
      svg << "<polyline fill=\"none\" stroke=\"" << stroke << "\" stroke-width=\"2\""
          << (engine ? "" : " stroke-dasharray=\"6,4\"") << " points=\"" << points << "\"/>\n";
    }
    // Legend entries are 24 pixels apart, the first at 60 and the second at 84.
    const double y = top + 10 + colour * 24;
    svg << "<line x1=\"" << legendX << "\" x2=\"" << legendX + 28 << "\" y1=\"" << y << "\" y2=\""
        << y << "\" stroke=\"" << stroke << "\" stroke-width=\"2\"/>\n<text x=\"" << legendX + 36
        << "\" y=\"" << y + 4 << "\">" << XmlText(operations[op].operation) << " | "
        << XmlText(operations[op].peer) << "</text>\n";
    ++colour;
  }
  svg << "</svg>\n";
}
