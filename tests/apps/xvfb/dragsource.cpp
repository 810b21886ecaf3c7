// Another program's drag source, for the drop cases: a window "Drag source"
// at the screen's top left holding two 100 x 100 areas side by side. The
// left one drags the files named on the command line as a file manager
// does (text/uri-list), the right one drags the text after "--text" as an
// editor does (text/plain;charset=utf-8). Prints "end files|text" when a
// drag ends and "failed files|text" when the target refused it.
// usage: dragsource PATH... --text TEXT
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_paths;
std::string g_text;

void OnDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* sel, guint, guint, gpointer files) {
  if (files) {
    std::vector<gchar*> uris;
    for (const auto& p : g_paths) uris.push_back(g_filename_to_uri(p.c_str(), nullptr, nullptr));
    uris.push_back(nullptr);
    gtk_selection_data_set_uris(sel, uris.data());
    for (gchar* u : uris) g_free(u);
  } else {
    gtk_selection_data_set_text(sel, g_text.c_str(), -1);
  }
}

void OnEnd(GtkWidget*, GdkDragContext*, gpointer files) {
  std::printf("end %s\n", files ? "files" : "text");
  std::fflush(stdout);
}

gboolean OnFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer files) {
  std::printf("failed %s\n", files ? "files" : "text");
  std::fflush(stdout);
  return TRUE;  // no animation back
}

GtkWidget* Area(bool files, const char* colour) {
  GtkWidget* box = gtk_event_box_new();
  gtk_widget_set_size_request(box, 100, 100);
  GtkWidget* label = gtk_label_new(files ? "files" : "text");
  gtk_container_add(GTK_CONTAINER(box), label);
  GdkRGBA c;
  gdk_rgba_parse(&c, colour);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_override_background_color(box, GTK_STATE_FLAG_NORMAL, &c);
  G_GNUC_END_IGNORE_DEPRECATIONS
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  if (files) {
    gtk_target_list_add_uri_targets(list, 0);
  } else {
    gtk_target_list_add_text_targets(list, 0);
  }
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, nullptr, 0,
                      GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  gtk_drag_source_set_target_list(box, list);
  gtk_target_list_unref(list);
  gpointer tag = files ? GINT_TO_POINTER(1) : nullptr;
  g_signal_connect(box, "drag-data-get", G_CALLBACK(OnDataGet), tag);
  g_signal_connect(box, "drag-end", G_CALLBACK(OnEnd), tag);
  g_signal_connect(box, "drag-failed", G_CALLBACK(OnFailed), tag);
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "dragsource: no display\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--text") == 0 && i + 1 < argc) {
      g_text = argv[++i];
    } else {
      g_paths.emplace_back(argv[i]);
    }
  }
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w), "Drag source");
  gtk_window_set_decorated(GTK_WINDOW(w), FALSE);
  gtk_window_move(GTK_WINDOW(w), 0, 0);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(row), Area(true, "#c0e0c0"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), Area(false, "#c0c0e0"), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(w), row);
  g_signal_connect(w, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(w);
  gtk_main();
  return 0;
}
