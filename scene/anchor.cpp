namespace lv_scene_anchor {}
