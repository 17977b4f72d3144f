package com.example.shapes;

import java.util.ArrayList;
import java.util.List;

public class Canvas {
    private final List<Shape> shapes = new ArrayList<>();

    public void add(Shape shape) { shapes.add(shape); }
    public Shape[] toArray() { return shapes.toArray(new Shape[0]); }
    public int[][] grid(int width, int height) { return new int[height][width]; }
    public long totalPixels(long width, long height) { return width * height; }

    @Deprecated
    public void clear() { shapes.clear(); }
}
