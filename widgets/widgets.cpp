// The widget folders add their sources to this library.
namespace fettle {
int WidgetsLibraryAnchor() { return 0; }
}  // namespace fettle
