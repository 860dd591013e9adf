// The report layer's error texts, each built in one place. The report
// components (model, pipelines, layout, devices, pictures, definitions) and
// their adapters over the dataset and form layers raise rtl::Exception with
// these texts; tests compare them letter for letter. The reasons of the
// definition parser stay beside its grammar and reach the user through
// DefinitionLine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace report::text {

// Pipelines.
std::string PipelineOwnMaster(std::string_view pipeline);
std::string FieldNotInPipeline(std::string_view field, std::string_view pipeline);
std::string PipelineNotOpen(std::string_view pipeline);
std::string PipelineRowSize(std::string_view pipeline, std::size_t values);
std::string PipelineExists(std::string_view pipeline);
std::string PipelineNoDataset(std::string_view pipeline);
std::string PipelineNotOpenInReport(std::string_view pipeline, std::string_view report);
std::string NoPipelineGiven(std::string_view report);
std::string PipelineNotFound(std::string_view pipeline, std::string_view report);

// Devices and files. `reason` is the system's text (strerror, cairo).
std::string CannotPrint(std::string_view reason);
std::string PrintProgramNotFound(std::string_view program);
std::string PrintProgramNotStarted(std::string_view program, std::string_view reason);
std::string PrintProgramFailed(std::string_view program, int status);
std::string NoPrinterQueue();
std::string CannotCreateTemporaryFile(std::string_view folder, std::string_view reason);
std::string PageDoesNotExist(std::size_t page, std::size_t pages);
std::string NoFileDevice(std::string_view report, std::string_view device);
std::string PdfNeedsFileName(std::string_view report);
std::string ScreenDeviceInPreview(std::string_view report);
std::string UnknownDeviceType(std::string_view report, std::string_view device_type);
std::string CannotDraw(std::string_view what, std::string_view reason);
std::string CannotWriteFile(std::string_view path, std::string_view reason);

// The model and the layout.
std::string NoRoomForBands(std::string_view report);
std::string BandHigherThanPage(std::string_view report, std::string_view band, double room);
std::string PageFooterGrew(std::string_view report, std::string_view band, double height,
                           double grown);
std::string ElementNotInItsBand(std::string_view element);
std::string ShiftCircle(std::string_view element);
std::string ElementWithoutDataField(std::string_view element);
std::string AlreadyGenerating(std::string_view report);
std::string ShiftOutsideBand(std::string_view element, std::string_view other);
std::string ShiftWouldCircle(std::string_view element, std::string_view other);
std::string ElementReadsNoData(std::string_view element);
std::string ElementNeedsName();
std::string NameInReport(std::string_view name, std::string_view report);
std::string GroupBandsInGroup();
std::string ColumnsAtLeastOne();

// Pictures and definitions.
std::string InvalidPicture(std::string_view reason);
std::string DefinitionLine(int line, std::string_view reason);

// The form layer's report components and viewer.
std::string ComponentNeedsReport();
std::string ComponentWithoutOwner(std::string_view component);
std::string NoLabelOrMemo(std::string_view report, std::string_view element);
std::string ViewerWithoutReport(std::string_view viewer);
std::string InvalidZoom(int percent);

// What the clerk is told of a report printed to a PDF file: "Relatório
// gravado em " and its path (the preview's status line, the message after a
// direct print).
std::string WrittenTo(std::string_view path);

}  // namespace report::text
