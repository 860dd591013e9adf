// The report layer's error texts (report/errors.h).
#include "report/errors.h"

#include <cstdio>

namespace report::text {
namespace {

std::string Q(std::string_view s) { return "'" + std::string(s) + "'"; }
std::string S(std::string_view s) { return std::string(s); }
// A figure in the report's units, two decimals.
std::string Figure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

std::string PipelineOwnMaster(std::string_view pipeline) {
  return "Pipeline " + Q(pipeline) + " cannot be its own master";
}
std::string FieldNotInPipeline(std::string_view field, std::string_view pipeline) {
  return "Field " + Q(field) + " not found in pipeline " + Q(pipeline);
}
std::string PipelineNotOpen(std::string_view pipeline) {
  return "Pipeline " + Q(pipeline) + " is not open";
}
std::string PipelineRowSize(std::string_view pipeline, std::size_t values) {
  return "Pipeline " + Q(pipeline) + ": a row needs " + std::to_string(values) + " values";
}
std::string PipelineExists(std::string_view pipeline) {
  return "A pipeline named " + Q(pipeline) + " already exists";
}
std::string PipelineNoDataset(std::string_view pipeline) {
  return "Pipeline " + Q(pipeline) + " has no dataset";
}
std::string PipelineNotOpenInReport(std::string_view pipeline, std::string_view report) {
  return "Pipeline " + Q(pipeline) + " is not open (report " + Q(report) + ")";
}
std::string NoPipelineGiven(std::string_view report) {
  return "No pipeline given (report " + Q(report) + ")";
}
std::string PipelineNotFound(std::string_view pipeline, std::string_view report) {
  return "Pipeline " + Q(pipeline) + " not found (report " + Q(report) + ")";
}

std::string CannotPrint(std::string_view reason) { return "Cannot print: " + S(reason); }
std::string PrintProgramNotFound(std::string_view program) {
  return "Cannot print: the program " + Q(program) + " was not found";
}
std::string PrintProgramNotStarted(std::string_view program, std::string_view reason) {
  return "Cannot print: the program " + Q(program) + " could not be started: " + S(reason);
}
std::string PrintProgramFailed(std::string_view program, int status) {
  return "Cannot print: " + Q(program) + " failed with status " + std::to_string(status);
}
std::string NoPrinterQueue() {
  return "Cannot print: no printer queue is configured ([Report] PrinterQueue) and no output file"
         " is given";
}
std::string CannotCreateTemporaryFile(std::string_view folder, std::string_view reason) {
  return "Cannot create a temporary file in " + Q(folder) + ": " + S(reason);
}
std::string PageDoesNotExist(std::size_t page, std::size_t pages) {
  return "Page " + std::to_string(page) + " does not exist (the report has " +
         std::to_string(pages) + " pages)";
}
std::string NoFileDevice(std::string_view report, std::string_view device) {
  return "Report " + Q(report) + ": no file device " + Q(device) + " (the file device is PDF)";
}
std::string PdfNeedsFileName(std::string_view report) {
  return "Report " + Q(report) + ": the PDF device needs an output file name";
}
std::string ScreenDeviceInPreview(std::string_view report) {
  return "Report " + Q(report) +
         ": the Screen device shows its pages in the preview (TScreenDevice)";
}
std::string UnknownDeviceType(std::string_view report, std::string_view device_type) {
  return "Report " + Q(report) + ": unknown device type " + Q(device_type);
}
std::string CannotDraw(std::string_view what, std::string_view reason) {
  return "Cannot draw the " + S(what) + ": " + S(reason);
}
std::string CannotWriteFile(std::string_view path, std::string_view reason) {
  return "Cannot write the file " + Q(path) + ": " + S(reason);
}

std::string NoRoomForBands(std::string_view report) {
  return "Report " + Q(report) +
         ": the margins, page header and page footer leave no room for the bands";
}
std::string BandHigherThanPage(std::string_view report, std::string_view band, double room) {
  return "Report " + Q(report) + ": an element of band " + Q(band) +
         " is higher than the room an empty page leaves for it (" + Figure(room) + ")";
}
std::string PageFooterGrew(std::string_view report, std::string_view band, double height,
                           double grown) {
  return "Report " + Q(report) + ": the page footer " + Q(band) + " is " + Figure(height) +
         " high but its contents need " + Figure(grown) + "; a page footer cannot stretch";
}
std::string ElementNotInItsBand(std::string_view element) {
  return "Element " + Q(element) + " is not in the band it is placed under";
}
std::string ShiftCircle(std::string_view element) {
  return "Shift-relative placement of " + Q(element) + " goes round in a circle";
}
std::string ElementWithoutDataField(std::string_view element) {
  return "Element " + Q(element) + " has no data field";
}
std::string AlreadyGenerating(std::string_view report) {
  return "Report " + Q(report) + " is already being generated";
}
std::string ShiftOutsideBand(std::string_view element, std::string_view other) {
  return "Element " + Q(element) + " can only shift relative to an element of its own band or " +
         "region (" + Q(other) + " is not)";
}
std::string ShiftWouldCircle(std::string_view element, std::string_view other) {
  return "Element " + Q(element) + " cannot shift relative to " + Q(other) +
         ": the placement would go round in a circle";
}
std::string ElementReadsNoData(std::string_view element) {
  return "Element " + Q(element) + " reads no data";
}
std::string ElementNeedsName() { return "A report element needs a name"; }
std::string NameInReport(std::string_view name, std::string_view report) {
  return "A component named " + Q(name) + " already exists in report " + Q(report);
}
std::string GroupBandsInGroup() {
  return "Group bands belong to their group (TGroup::Header, TGroup::Footer)";
}
std::string ColumnsAtLeastOne() { return "A report needs at least one column"; }

std::string InvalidPicture(std::string_view reason) { return "Invalid picture: " + S(reason); }
std::string DefinitionLine(int line, std::string_view reason) {
  return "Report definition, line " + std::to_string(line) + ": " + S(reason);
}

std::string ComponentNeedsReport() { return "A report component needs a report"; }
std::string ComponentWithoutOwner(std::string_view component) {
  return "Report component " + Q(component) + " has no owner";
}
std::string NoLabelOrMemo(std::string_view report, std::string_view element) {
  return "Report " + Q(report) + " has no label or memo " + Q(element);
}
std::string ViewerWithoutReport(std::string_view viewer) {
  return "The viewer " + Q(viewer) + " has no report";
}
std::string InvalidZoom(int percent) {
  return "A zoom of " + std::to_string(percent) + "% is not valid";
}
std::string WrittenTo(std::string_view path) { return "Relatório gravado em " + std::string(path); }

}  // namespace report::text
