// A module whose flat entries have not been written yet still loads.
